/*
 * Implements four detail panes of the main window. The raw whois view remembers whether it shows a
 * Domain Manager row, a Domain Finder record or a plain message, so OnDomainUpdated can redraw
 * only the entry on display. The offers bar keeps the current finder name and status, which decide
 * both the Buy Domain button's state and the query of the page it opens. The quick-help pane cuts
 * one topic out of the built-in help text by its key markers. The date picker marks registry
 * expiry days from a table it keeps pointing to, and scans that table again on each click.
 */
#include "ui/detail_views.h"

#include "data/document.h"
#include "lookup/raw_whois.h"
#include "platform/prompt.h"
#include "platform/settings_keys.h"
#include "platform/settings_tree.h"
#include "whois/whois_date.h"
#include "whois/whois_settings.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>
#include <QUrl>
#include <QUrlQuery>

namespace quintor {

namespace {

// Whois answers arrive with CR LF (the finder's cell even doubles the CR); the edit wants
// one line break per line.
QString plainLines(QString text)
{
    // A doubled CR needs two rounds: "a\r\r\nb" becomes "a\r\nb" after the first replace and
    // "a\nb" after the second. The loop ends once no CR LF pair remains.
    while (text.contains(QStringLiteral("\r\n")))
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Any CR still left on its own becomes a line break too, so no CR reaches the edit.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

const QString kProgramTitle = QStringLiteral("Quintor");

// The page the help topics are shown in: %1 is the heading, %2 the topic.
const QString kHelpPageTemplate =
    QStringLiteral("<html><head><style>body { font-family: Arial; font-size: 12px; }</style></head>"
                   "<body>%1%2</body></html>");
// The heading placed above every topic; ShowTopic fills it with the program title.
const QString kHelpHeading = QStringLiteral("<h4>%1</h4>");
// Returned by TopicText when the key's marker is not in the text at all. This differs from the
// "na" topic, which is a real section of the text.
const QString kHelpMissingTopic = QStringLiteral("<p>Help Not Available for this Topic</p>");
// The key looked up when TopicText is given an empty key; the constructor shows this topic first.
const QString kHelpNotAvailableKey = QStringLiteral("na");
const QString kHelpEndMarker = QStringLiteral("[[end]]");

// Each key line and end line is wrapped in an HTML comment and stands on a line of its
// own: the trimming of "<", ">", "-" and "!" then removes only the comment marks and stops
// at the line break, before the HTML of the topic.
const QString kHelpText = QStringLiteral(R"HELP(
<!--[[na]]-->
<h4>Help Not Available</h4>
<p>Help is not available on this topic.</p>
<!--[[end]]-->

<!--[[whois server]]-->
<h4>Whois Server</h4>
<p></p>
<!--[[end]]-->

<!--[[domain manager]]-->
<h4>Domain Manager</h4>
<p>The Domain Manager lists the domains of your project, one row per domain, with the dates,
registrar, name servers and other details that the lookups found. Choose a view to see
another set of columns, and use the lookup commands to refresh the selected domains or all
of them.</p>
<!--[[end]]-->

<!--[[domain finder]]-->
<h4>Domain Finder</h4>
<p>The Domain Finder holds candidate names whose availability you want to know. Add names
by hand, from a text file or from the keyword and template generators, then check the
selected names or all of them. Names that are free show the status Available and are
highlighted.</p>
<!--[[end]]-->

<!--[[keywords]]-->
<h4>Keywords</h4>
<p>Keywords mode is for building word lists. Combine keywords with each other, with
prefixes and suffixes and with the TLDs you choose to create candidate names, then pass the
names you like to the Domain Finder to check them.</p>
<!--[[end]]-->

<!--[[lookup queue]]-->
<h4>Lookup Queue</h4>
<p>The Lookup Queue shows the lookups that wait to run, in the order they will run. Lookups
are started a few at a time so that no whois server is asked too often. Stop All empties the
queue; lookups already running finish on their own.</p>
<!--[[end]]-->

<!--[[domain scratch pad]]-->
<h4>Domain Scratch Pad</h4>
<p>The Domain Scratch Pad is a place to collect names while you work. Send names to it from
the domain list or the Domain Finder, then copy them or open them in the browser. The pad is
shared by all projects and kept between sessions.</p>
<!--[[end]]-->
)HELP");

// These are the characters TopicText strips from both ends of a topic body. Whitespace is not
// among them, so a line break ends the stripping.
bool isHelpTrimChar(QChar c)
{
    return c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('-') || c == QLatin1Char('!');
}

// Buy Domain is offered for one real name only: the selection texts contain spaces.
bool canBuy(const QString &name, const QString &status)
{
    // The NA test is a case-sensitive substring check of the Status text. An empty name, as before
    // any name is set, also disables buying.
    return !name.isEmpty() && !name.contains(QLatin1Char(' ')) && !status.contains(QStringLiteral("NA"));
}

} // namespace

CRawWhoisDataView::CRawWhoisDataView(QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("RawWhoisView"));
    // The view is read-only and unwrapped, so whois lines keep their column layout and long lines
    // scroll sideways.
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    setFont(font);
    // The colours are fixed in the palette rather than taken from the style, so the text stays
    // black on white whatever the theme.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    setPalette(pal);
}

void CRawWhoisDataView::ShowDomain(const CVelmarDoc &doc, const QString &domain)
{
    // Source and name are recorded before the empty-table check. An update for this domain that
    // arrives later then redraws it from the filled table.
    m_source = Source::Manager;
    m_domain = domain;
    if (doc.domains().GetSize() == 0) {
        setPlainText(kRawWhoisEmptyTableText);
        return;
    }
    const int row = doc.domains().FindDomainRow(domain);
    QString text = GetRawWhois(doc.domains(), row, RawWhoisForm::Joined, true);
    // A non-empty read-as line is prepended first and the optional name heading is prepended in
    // front of it, so the heading ends up at the very top.
    if (const QString readAs = ReadAsLineOfRow(doc.domains(), row); !readAs.isEmpty())
        text.prepend(readAs + QStringLiteral("\n\n"));
    if (Setting::AppendDomainName.isOn())
        text.prepend(kRawWhoisDomainPrefix.arg(domain));
    // Line ends are normalized last, after both prefixes, so any CR inside the prefixes is
    // converted too.
    setPlainText(plainLines(text));
}

void CRawWhoisDataView::ShowFinderName(const CVelmarDoc &doc, const QString &name)
{
    // The two selection texts are not records. Shown as messages, they reset the source, so later
    // updates leave them alone.
    if (name == kNoDomainSelected || name == kMultipleDomainsSelected) {
        ShowMessage(name);
        return;
    }
    m_source = Source::Finder;
    m_domain = name;
    const int index = doc.finder().FindRecord(name);
    // An unknown name gives an empty view but keeps Source::Finder and the name, so a record added
    // for it later is shown on its next update.
    if (index < 0) {
        setPlainText(QString());
        return;
    }
    const CDomainFinderData &finder = doc.finder();
    QString text = finder.GetFinderCell(index, FinderCol::RawWhois);
    // The read-as line is derived from the record's status, its normalized whois text, its whois
    // server and the name. The stored text itself is normalized only at the end.
    const QString readAs = ReadAsLineFor(finder.GetFinderCell(index, FinderCol::Status), plainLines(text),
                                         finder.GetFinderCell(index, FinderCol::WhoisServer), name);
    if (!readAs.isEmpty())
        text.prepend(readAs + QStringLiteral("\n\n"));
    setPlainText(plainLines(text));
}

void CRawWhoisDataView::ShowMessage(const QString &text)
{
    m_source = Source::Message;
    m_domain.clear();
    setPlainText(text);
}

void CRawWhoisDataView::OnDomainUpdated(const CVelmarDoc &doc, const QString &domain)
{
    // Manager rows are matched exactly by name, and a message is never redrawn.
    switch (m_source) {
    case Source::Manager:
        if (domain == m_domain)
            ShowDomain(doc, domain);
        break;
    // The stored spelling is looked up again rather than the one in the update, so the view keeps
    // the name as it was selected.
    case Source::Finder:
        // Finder names are one name whatever the case of their letters.
        if (equalFoldAZ(domain, m_domain))
            ShowFinderName(doc, m_domain);
        break;
    case Source::Message:
        break;
    }
}

COffersView::COffersView(QWidget *parent)
    : QWidget(parent), m_label(new QLabel(this)), m_buy(new QPushButton(QStringLiteral("Buy Domain"), this)),
      m_news(new QPushButton(QStringLiteral("News"), this))
{
    setObjectName(QStringLiteral("OffersBar"));
    // kHeight fixes the bar's height, so the layout holding it cannot stretch it.
    setFixedHeight(kHeight);

    m_label->setObjectName(QStringLiteral("OffersName"));
    // The name comes from outside (files, generators): never read it as markup.
    m_label->setTextFormat(Qt::PlainText);
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPixelSize(14);
    m_label->setFont(font);

    m_buy->setObjectName(QStringLiteral("BuyDomain"));
    // Each button's "command" property carries its command id; the clicks themselves go to the
    // slots connected below.
    m_buy->setProperty("command", kBuyDomainCommand);
    m_news->setObjectName(QStringLiteral("News"));
    m_news->setProperty("command", kNewsCommand);
    m_news->setToolTip(QStringLiteral("Access online knowledge base"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_buy);
    layout->addWidget(m_news);

    connect(m_buy, &QPushButton::clicked, this, &COffersView::OnBuyDomain);
    connect(m_news, &QPushButton::clicked, this, &COffersView::OnNews);
    // Called once here so the buttons are set before any name arrives. With an empty name, Buy
    // Domain starts disabled.
    updateButtons();
}

void COffersView::SetCurrentName(const QString &name, const QString &finderStatus)
{
    m_name = name;
    m_status = finderStatus;
    m_label->setText(name);
    updateButtons();
}

void COffersView::updateButtons()
{
    // The site address setting is read only here. A change to it therefore shows on the buttons at
    // the next SetCurrentName.
    const bool hasSite = !Setting::WebSiteAddress.get().trimmed().isEmpty();
    m_buy->setVisible(hasSite);
    m_news->setVisible(hasSite);
    m_buy->setEnabled(canBuy(m_name, m_status));
}

QString COffersView::pageUrl(const QString &page, bool withDomain) const
{
    const QString site = Setting::WebSiteAddress.get().trimmed();
    if (site.isEmpty())
        return {};
    QUrl url(site);
    // The query starts from the site address itself, so any items already in it stay. The new
    // items follow in the order added: page, source, partner, version, then domain when asked for.
    QUrlQuery query(url);
    // Values go in percent-encoded, so that "&", "=", "#" and "+" in a name stay part of it.
    // An empty value is still written "key=".
    const auto add = [&query](const QString &key, const QString &value) {
        QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(value));
        query.addQueryItem(key, encoded.isNull() ? QStringLiteral("") : encoded);
    };
    add(QStringLiteral("page"), page);
    add(QStringLiteral("source"), QStringLiteral("desktop"));
    // partner is always sent, with an empty value.
    add(QStringLiteral("partner"), QString());
    add(QStringLiteral("version"), QCoreApplication::applicationVersion());
    if (withDomain)
        add(QStringLiteral("domain"), m_name);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

QString COffersView::buyUrl() const
{
    return pageUrl(QStringLiteral("buydomain"), true);
}

QString COffersView::newsUrl() const
{
    return pageUrl(QStringLiteral("docs"), false);
}

void COffersView::OnBuyDomain()
{
    const QString url = buyUrl();
    // canBuy is checked again on click, because the button's state is refreshed only in
    // SetCurrentName and the constructor.
    if (!url.isEmpty() && canBuy(m_name, m_status))
        openWithDesktop(url);
}

void COffersView::OnNews()
{
    const QString url = newsUrl();
    if (!url.isEmpty())
        openWithDesktop(url);
}

CQuickHelpView::CQuickHelpView(QWidget *parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("QuickHelp"));
    // With openLinks off, clicking a link in a topic does not load another page into the pane.
    setOpenLinks(false);
    // An empty key shows the "na" topic, so the pane is not blank after construction.
    ShowTopic(QString());
}

const QString &CQuickHelpView::HelpResource()
{
    return kHelpText;
}

QString CQuickHelpView::TopicText(const QString &resource, const QString &key)
{
    // For key "keywords" the marker is "[[keywords]]". The search is an exact, case-sensitive
    // substring match, and the first occurrence wins.
    const QString marker = QStringLiteral("[[") % (key.isEmpty() ? kHelpNotAvailableKey : key) % QStringLiteral("]]");
    const qsizetype at = resource.indexOf(marker);
    if (at < 0)
        return kHelpMissingTopic;
    const qsizetype from = at + marker.size();
    // The body ends at the first "[[end]]" after the marker; without one, it runs to the end of
    // the text.
    qsizetype to = resource.indexOf(kHelpEndMarker, from);
    if (to < 0)
        to = resource.size();
    QStringView body = QStringView(resource).sliced(from, to - from);
    // For the "na" section the body starts with "-->\n<h4>": the three marker characters are
    // removed and the line break stops the loop. At the end, "\n<!--" loses its four trailing
    // characters the same way.
    while (!body.isEmpty() && isHelpTrimChar(body.front()))
        body = body.sliced(1);
    while (!body.isEmpty() && isHelpTrimChar(body.back()))
        body.chop(1);
    return body.toString();
}

void CQuickHelpView::ShowTopic(const QString &key)
{
    m_topic = key;
    // The topic's HTML goes into the page's %2, after the heading in %1.
    setHtml(kHelpPageTemplate.arg(kHelpHeading.arg(kProgramTitle), TopicText(HelpResource(), key)));
}

CDatePickerPane::CDatePickerPane(QWidget *parent) : QCalendarWidget(parent)
{
    setObjectName(QStringLiteral("DomainDatePicker"));
    setGridVisible(false);
    // Each change of the shown month marks that month's days again, since formatPage handles one
    // page at a time.
    connect(this, &QCalendarWidget::currentPageChanged, this, &CDatePickerPane::formatPage);
    connect(this, &QCalendarWidget::clicked, this, &CDatePickerPane::onClicked);
}

QDate CDatePickerPane::expiryDay(const CDomainManagerData &table, int row, int column) const
{
    const CGenericDataRow &r = table.row(row);
    const quint16 kind = r.kindAt(column);
    // Empty and string cells have no date and are not cached.
    if (kind == CGenericData::VT_EMPTY || kind == CGenericData::VT_BSTR)
        return {};
    // The cache key is the cell's kind and raw bits, so equal stored values share one conversion
    // whichever row holds them. SetDomains does not clear the cache.
    const QPair<quint16, quint64> key(kind, r.bitsAt(column));
    const auto it = m_days.constFind(key);
    if (it != m_days.constEnd())
        return *it;
    const OleDateTime date = r.GetCell(column).toDate();
    // Values that fail IsPlausibleDate are cached as a null date, which every caller treats as no
    // expiry.
    const QDate day = IsPlausibleDate(date) ? date.date() : QDate();
    m_days.insert(key, day);
    return day;
}

void CDatePickerPane::SetDomains(const CDomainManagerData &table)
{
    m_table = &table;
    // Old marks are dropped first. A table without a registry expiry column leaves the calendar
    // with no marks.
    m_marked.clear();
    const int column = table.FindHeading(Col::RegistryExpiry);
    if (column >= 0) {
        const int rows = table.GetSize();
        for (int row = 0; row < rows; ++row) {
            const QDate day = expiryDay(table, row, column);
            if (day.isValid())
                m_marked.insert(day);
        }
    }
    // Only the page on show is bolded now; other pages get their marks through currentPageChanged.
    formatPage(yearShown(), monthShown());
}

QStringList CDatePickerPane::DomainsExpiringOn(const QDate &date) const
{
    QStringList domains;
    // The mark set rejects unmarked days without scanning the table. Only a marked day costs a
    // pass over all rows, and that pass is served mostly by the cache.
    if (!m_table || !date.isValid() || !m_marked.contains(date))
        return domains;
    const int column = m_table->FindHeading(Col::RegistryExpiry);
    if (column < 0)
        return domains;
    const int rows = m_table->GetSize();
    // Rows are visited in table order, so the signal lists the domains in the order the table
    // holds them.
    for (int row = 0; row < rows; ++row) {
        if (expiryDay(*m_table, row, column) == date)
            domains << m_table->GetText(row, Col::Domain);
    }
    return domains;
}

void CDatePickerPane::formatPage(int year, int month)
{
    // Only the days the page can show are formatted; the marks of a whole portfolio may
    // span decades.
    setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    const QDate first(year, month, 1);
    const QDate last = first.addMonths(1).addDays(-1);
    // The range starts a week before the first day and ends two weeks after the last, covering the
    // neighbouring months' days that the grid also shows. A 30-day month visits 7 + 30 + 14 = 51
    // days.
    for (QDate day = first.addDays(-7); day <= last.addDays(14); day = day.addDays(1)) {
        if (m_marked.contains(day))
            setDateTextFormat(day, bold);
    }
}

void CDatePickerPane::onClicked(const QDate &date)
{
    const QStringList domains = DomainsExpiringOn(date);
    // Clicks on days with no expiring domain emit nothing.
    if (!domains.isEmpty())
        emit domainsExpiringOn(domains);
}

} // namespace quintor
