#pragma once

#include <QCalendarWidget>
#include <QDate>
#include <QHash>
#include <QPair>
#include <QPlainTextEdit>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <QWidget>

class QLabel;
class QPushButton;

namespace quintor {

class CDomainManagerData;
class CVelmarDoc;

// The "Raw Whois" tab of the detail view: the stored whois answers of the selected domain,
// read-only, in Verdana 14 px on white.
class CRawWhoisDataView : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit CRawWhoisDataView(QWidget *parent = nullptr);

    // A domain of the Domain Manager: its registry and registrar answers joined and cleaned,
    // headed by its name when "Append Domain Name To Raw Whois Text" is on.
    void ShowDomain(const CVelmarDoc &doc, const QString &domain);
    // A name of the Domain Finder: the raw whois text of its record. The finder's two
    // selection texts are shown as messages.
    void ShowFinderName(const CVelmarDoc &doc, const QString &name);
    // A message in place of a domain ("There is no domain selected." and the like).
    void ShowMessage(const QString &text);
    // A domain's data changed: shown again when it is the one on display, else ignored.
    void OnDomainUpdated(const CVelmarDoc &doc, const QString &domain);

    // The domain or finder name on display; empty while a message is shown.
    QString shownDomain() const { return m_domain; }

private:
    enum class Source { Message, Manager, Finder };
    Source m_source = Source::Message;
    QString m_domain;
};

// The bar above the detail view: the Domain Finder's current name and, at the right, the
// buttons that open the program's web site at the buy page for that name or at the docs.
class COffersView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kBuyDomainCommand = 32893;
    static constexpr int kNewsCommand = 2114;
    static constexpr int kHeight = 36;

    explicit COffersView(QWidget *parent = nullptr);

    // Shows name (a finder name or one of the finder's selection texts); finderStatus is
    // that name's Domain Finder "Status" value. Buy Domain is offered only for a single
    // name without spaces whose status does not contain "NA".
    void SetCurrentName(const QString &name, const QString &finderStatus);
    QString currentName() const { return m_name; }

    // The pages the buttons open; empty when no site address is set.
    QString buyUrl() const;
    QString newsUrl() const;

    QLabel *nameLabel() const { return m_label; }
    QPushButton *buyButton() const { return m_buy; }
    QPushButton *newsButton() const { return m_news; }

public slots:
    void OnBuyDomain();
    void OnNews();

private:
    QString pageUrl(const QString &page, bool withDomain) const;
    void updateButtons();

    QLabel *m_label;
    QPushButton *m_buy;
    QPushButton *m_news;
    QString m_name;
    QString m_status;
};

// The quick-help pane: a topic of the built-in help text under the program's heading.
class CQuickHelpView : public QTextBrowser
{
    Q_OBJECT

public:
    explicit CQuickHelpView(QWidget *parent = nullptr);

    // The built-in help text: sections of a key line "[[key]]", HTML lines and "[[end]]".
    static const QString &HelpResource();
    // The HTML of one topic of resource: what follows "[[key]]" up to the next "[[end]]",
    // with "<", ">", "-" and "!" trimmed at both ends. Keys are case-sensitive; an empty
    // key means "na". A missing key gives a short notice.
    static QString TopicText(const QString &resource, const QString &key);

    void ShowTopic(const QString &key);
    QString topic() const { return m_topic; }

private:
    QString m_topic;
};

// Pane 134 "Domain Date Picker": a calendar whose bold days are those on which some
// domain's registry expiry falls. Clicking such a day reports the domains expiring on it.
class CDatePickerPane : public QCalendarWidget
{
    Q_OBJECT

public:
    explicit CDatePickerPane(QWidget *parent = nullptr);

    // Collects the expiry days of the table in one pass. The pane reads the table again
    // when a day is clicked, so the table must outlive the pane or be replaced by another
    // call.
    void SetDomains(const CDomainManagerData &table);

    bool isMarked(const QDate &date) const { return m_marked.contains(date); }
    // The domains, in table order, whose registry expiry falls on date.
    QStringList DomainsExpiringOn(const QDate &date) const;

signals:
    void domainsExpiringOn(const QStringList &domains);

private:
    QDate expiryDay(const CDomainManagerData &table, int row, int column) const;
    void formatPage(int year, int month);
    void onClicked(const QDate &date);

    const CDomainManagerData *m_table = nullptr;
    QSet<QDate> m_marked;
    // Stored cell value (kind, bits) -> its day, or a null date when it is none. Expiry
    // values repeat across a portfolio, so each one is converted once.
    mutable QHash<QPair<quint16, quint64>, QDate> m_days;
};

} // namespace quintor
