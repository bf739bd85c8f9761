#include "names/domain_input.h"

#include "data/domain_table.h"
#include "data/finder_list.h"
#include "data/generic_data.h"
#include "platform/code_page.h"
#include "platform/prompt.h"
#include "platform/settings_tree.h"
#include "whois/whois_settings.h"

#include <QFile>

#include <algorithm>
#include <memory>

namespace quintor {

namespace {

// A larger file is no list of names; refusing it keeps a mistaken pick from eating memory.
constexpr qint64 kMaxImportBytes = qint64(256) * 1024 * 1024;

// Where the names go: the domain table or the finder, each with its own batch bracket.
class NameSink
{
public:
    virtual ~NameSink() = default;
    virtual void begin() = 0;
    virtual bool add(const QString &name) = 0;
    virtual void end() = 0;
};

class ManagerSink final : public NameSink
{
public:
    explicit ManagerSink(CDomainManagerData &t) : m_target(t) {}
    void begin() override { m_target.BeginAddDomains(); }
    bool add(const QString &name) override { return m_target.AddDomain(name); }
    void end() override { m_target.EndAddDomains(); }

private:
    CDomainManagerData &m_target;
};

class FinderSink final : public NameSink
{
public:
    explicit FinderSink(CDomainFinderData &t) : m_target(t) {}
    void begin() override { m_target.BeginInsertNames(); }
    bool add(const QString &name) override { return m_target.InsertName(name); }
    void end() override { m_target.EndInsertNames(); }

private:
    CDomainFinderData &m_target;
};

bool isTokenSeparator(QChar c)
{
    return c == u'\r' || c == u'\n' || c == u'\t' || c == u' ';
}

QStringView trimDotsAndHyphens(QStringView s)
{
    auto trims = [](QChar c) { return c == u'.' || c == u'-'; };
    while (!s.isEmpty() && trims(s.front()))
        s = s.sliced(1);
    while (!s.isEmpty() && trims(s.back()))
        s.chop(1);
    return s;
}

bool idnEnabled()
{
    return profileInt(InputProfile::Settings, InputProfile::EnableIdnSupport, 0) != 0;
}

// Cleans one token and hands the name or names it stands for to the sink; the number the
// sink accepted.
int handToken(QStringView raw, const QStringList &tlds, bool idn, NameSink &sink)
{
    QString token = trimDotsAndHyphens(raw).toString();
    if (!idn)
        token = SanitizeLabel(token);
    if (token.isEmpty())
        return 0;
    const qsizetype dot = token.indexOf(u'.');
    if (dot == 0)
        return 0;
    if (dot > 0)
        return sink.add(token) ? 1 : 0;
    int added = 0;
    token += u'.';
    for (const QString &tld : tlds) {
        if (sink.add(token + tld))
            ++added;
    }
    return added;
}

// The percentage display of the batch; positions are passed on only when they change.
class PercentProgress
{
public:
    PercentProgress() : m_progress(beginProgress(kAddingDomainsTitle)) { m_progress->setRange(0, 100); }
    void set(qint64 done, qint64 total)
    {
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
        if (percent != m_last) {
            m_last = percent;
            m_progress->setPosition(percent);
        }
    }
    bool cancelled() const { return m_progress->cancelled(); }

private:
    std::unique_ptr<Progress> m_progress;
    int m_last = -1;
};

// The frame every batch shares: timer paused, progress shown, the target's bracket open.
template <typename Body> int runBatch(NameSink &sink, const QueueTimerHook &queueTimer, Body body)
{
    if (queueTimer)
        queueTimer(false);
    int added = 0;
    {
        PercentProgress progress;
        sink.begin();
        added = body(progress);
        sink.end();
    }
    if (queueTimer)
        queueTimer(true);
    return added;
}

int addText(const QString &text, const QStringList &tlds, NameSink &sink, const QueueTimerHook &queueTimer)
{
    const bool idn = idnEnabled();
    if (text.isEmpty())
        return 0;
    return runBatch(sink, queueTimer, [&](PercentProgress &progress) {
        const qsizetype length = text.size();
        int added = 0;
        qsizetype pos = 0;
        while (pos < length && isTokenSeparator(text[pos]))
            ++pos;
        while (pos < length) {
            qsizetype end = pos;
            while (end < length && !isTokenSeparator(text[end]))
                ++end;
            added += handToken(QStringView(text).sliced(pos, end - pos), tlds, idn, sink);
            pos = end;
            while (pos < length && isTokenSeparator(text[pos]))
                ++pos;
            progress.set(pos, length);
            if (progress.cancelled())
                break;
        }
        return added;
    });
}

int addList(const QStringList &names, const QStringList &tlds, NameSink &sink, const QueueTimerHook &queueTimer)
{
    const bool idn = idnEnabled();
    if (names.isEmpty())
        return 0;
    return runBatch(sink, queueTimer, [&](PercentProgress &progress) {
        int added = 0;
        for (qsizetype i = 0; i < names.size(); ++i) {
            added += handToken(names.at(i), tlds, idn, sink);
            progress.set(i + 1, names.size());
            if (progress.cancelled())
                break;
        }
        return added;
    });
}

} // namespace

int AddDomainsText(const QString &text, const QStringList &tlds, CDomainManagerData &target,
                   const QueueTimerHook &queueTimer)
{
    ManagerSink sink(target);
    return addText(text, tlds, sink, queueTimer);
}

int AddDomainsText(const QString &text, const QStringList &tlds, CDomainFinderData &target,
                   const QueueTimerHook &queueTimer)
{
    FinderSink sink(target);
    return addText(text, tlds, sink, queueTimer);
}

int AddGeneratedList(const QStringList &names, const QStringList &tlds, CDomainManagerData &target,
                     const QueueTimerHook &queueTimer)
{
    ManagerSink sink(target);
    return addList(names, tlds, sink, queueTimer);
}

int AddGeneratedList(const QStringList &names, const QStringList &tlds, CDomainFinderData &target,
                     const QueueTimerHook &queueTimer)
{
    FinderSink sink(target);
    return addList(names, tlds, sink, queueTimer);
}

QString SanitizeLabel(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' || u == u'.')
            out.append(c);
    }
    qsizetype from = 0;
    qsizetype to = out.size();
    while (from < to && out.at(from) == u'-')
        ++from;
    while (to > from && out.at(to - 1) == u'-')
        --to;
    return out.sliced(from, to - from);
}

int CrossWithTlds(const QStringList &checkedTlds, const QStringList &names, QStringList &out)
{
    QStringList crossed;
    for (const QString &name : names) {
        const QString label = SanitizeLabel(name);
        if (label.isEmpty())
            continue;
        const qsizetype dot = label.indexOf(u'.');
        if (dot > 0) {
            crossed.append(label);
        } else if (dot < 0) {
            for (const QString &tld : checkedTlds)
                crossed.append(label + u'.' + tld);
        }
    }
    std::stable_sort(crossed.begin(), crossed.end(),
                     [](const QString &a, const QString &b) { return compareFoldAZ(a, b) < 0; });
    out.clear();
    out.reserve(crossed.size());
    for (QString &name : crossed) {
        if (!out.isEmpty() && equalFoldAZ(out.last(), name))
            out.last() = std::move(name);
        else
            out.append(std::move(name));
    }
    return static_cast<int>(out.size());
}

QString ReadTextFile(const QString &path, bool *ok)
{
    if (ok)
        *ok = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxImportBytes)
        return {};
    const QByteArray bytes = file.read(kMaxImportBytes + 1);
    if (bytes.size() > kMaxImportBytes || file.error() != QFileDevice::NoError)
        return {};
    if (ok)
        *ok = true;
    return decodeImportedText(bytes);
}

QList<TldCheck> TldCheckStates()
{
    QStringList tlds;
    LoadTldCheckList(tlds);
    QList<TldCheck> states;
    states.reserve(tlds.size());
    for (const QString &tld : tlds)
        states.append({tld, profileInt(InputProfile::Tlds, tld, 0) != 0});
    return states;
}

void SaveTldChecks(const QList<TldCheck> &states)
{
    SettingsTree::Batch batch(profile());
    for (const TldCheck &s : states)
        writeProfileInt(InputProfile::Tlds, s.tld, s.checked ? 1 : 0);
}

QStringList GetCheckedTlds(const QList<TldCheck> &states)
{
    SaveTldChecks(states);
    QStringList checked;
    for (const TldCheck &s : states) {
        if (s.checked)
            checked.append(s.tld);
    }
    return checked;
}

QStringList CheckedTlds()
{
    QStringList checked;
    for (const TldCheck &s : TldCheckStates()) {
        if (s.checked)
            checked.append(s.tld);
    }
    return checked;
}

QString CheckAddDomainsInput(const QString &text, const QStringList &checkedTlds)
{
    if (checkedTlds.isEmpty() && !text.isEmpty() && !text.contains(u'.'))
        return kSelectTldsMessage;
    return {};
}

} // namespace quintor
