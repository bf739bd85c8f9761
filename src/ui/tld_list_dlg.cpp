#include "ui/tld_list_dlg.h"

#include "ui/tld_picker.h"
#include "whois/whois_settings.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTextCursor>
#include <QVBoxLayout>

namespace quintor {

namespace {

// The editor works with plain line feeds; a stored text may carry CR LF from older setups.
QString normalisedLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// A TLD of the check-list text: what stands between the separators LoadTldCheckList splits at.
const QRegularExpression &tokenPattern()
{
    static const QRegularExpression pattern(QStringLiteral("[^\\r\\n\\t;, ]+"));
    return pattern;
}

} // namespace

QStringList TldCheckListTokens(const QString &text)
{
    QStringList tokens;
    for (auto it = tokenPattern().globalMatch(text); it.hasNext();)
        tokens.append(it.next().captured());
    return tokens;
}

CTldListEditDlg::CTldListEditDlg(const QString &text, QWidget *parent)
    : CTextEntryDlg(kEditTldListCaption, kEditTldListPrompt, text, parent, true)
{
    setObjectName(QStringLiteral("TldListEditDlg"));
    m_picker = new CTldPicker(this);
    const QStringList listed = TldCheckListTokens(text);
    QList<TldCheck> states;
    for (const QString &tld : OfferedTlds(listed))
        states.append({tld, false});
    m_picker->setStates(std::move(states));
    m_picker->followChecks(listed);
    // Below the text, above the buttons.
    if (auto *box = qobject_cast<QVBoxLayout *>(layout()))
        box->insertWidget(box->count() - 1, m_picker, 2);
    connect(editor(), &QPlainTextEdit::textChanged, this, &CTldListEditDlg::followText);
    connect(m_picker, &CTldPicker::checksChanged, this, &CTldListEditDlg::takeTicks);
    resize(480, 640);
}

void CTldListEditDlg::followText()
{
    if (!m_writing)
        m_picker->followChecks(TldCheckListTokens(editor()->toPlainText()));
}

void CTldListEditDlg::takeTicks()
{
    // TLDs the picker lists follow its ticks; anything else typed stays. The separators written
    // before each kept TLD stay too, and new TLDs go to the end.
    const QString text = editor()->toPlainText();
    QString out;
    QSet<QString> written;
    qsizetype pos = 0;
    for (auto it = tokenPattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString separator = text.mid(pos, m.capturedStart() - pos);
        pos = m.capturedEnd();
        const QString tld = m.captured();
        const int row = m_picker->model()->rowOf(tld);
        if (row >= 0 && !m_picker->model()->isChecked(row))
            continue;
        if (!out.isEmpty())
            out += separator;
        out += tld;
        written.insert(tld.toLower());
    }
    for (const QString &tld : m_picker->checkedTlds()) {
        if (written.contains(tld.toLower()))
            continue;
        if (!out.isEmpty())
            out += u' ';
        out += tld;
        written.insert(tld.toLower());
    }
    if (out == text)
        return;
    m_writing = true;
    // Through a cursor, so that Undo brings the old text back.
    QTextCursor cursor(editor()->document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(out);
    m_writing = false;
}

QString TldCheckListEditText()
{
    return normalisedLines(TldCheckListText());
}

bool ApplyTldCheckListEdit(const QString &shown, const QString &edited)
{
    const QString text = normalisedLines(edited).trimmed();
    if (text.compare(normalisedLines(shown).trimmed(), Qt::CaseInsensitive) == 0)
        return false;
    SaveTldCheckList(text);
    return true;
}

bool EditTldCheckList(QWidget *parent)
{
    const QString shown = TldCheckListEditText();
    // An empty list would silently bring back the built-in one: OK waits for a TLD.
    CTldListEditDlg dialog(shown, parent);
    return dialog.exec() == QDialog::Accepted && ApplyTldCheckListEdit(shown, dialog.text());
}

} // namespace quintor
