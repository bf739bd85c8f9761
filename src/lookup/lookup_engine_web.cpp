// The lookups the engine fetches over HTTP: the home page check, the web visibility counts
// and the trademark search with its session.

#include "data/document.h"
#include "lookup/home_page_check.h"
#include "lookup/lookup_engine.h"
#include "lookup/web_lookups.h"
#include "net/trademark.h"
#include "net/web_visibility.h"

namespace quintor {

namespace {

// The mark a failed login or failed search leaves in m_tessState; hasSession treats it like an
// empty state, so the next trademark search first asks for a login.
const QString kTessFailed = QStringLiteral("ERR");

// A session exists only when the state holds a token: neither empty nor the failure mark.
bool hasSession(const QString &state)
{
    return !state.isEmpty() && state != kTessFailed;
}

// The kind name a stored result is reported under (what the command line calls it).
QString reportedKind(const QString &key)
{
    // Home page and login keys get fixed command-line names, a web kind's key gets its cliName,
    // and any other key is reported as it stands.
    if (key.compare(LookupKind::HomePage, Qt::CaseInsensitive) == 0)
        return QStringLiteral("home-page");
    if (key.compare(LookupKind::TessLogin, Qt::CaseInsensitive) == 0)
        return QStringLiteral("trademark");
    const WebLookupKind *kind = FindWebLookupKindByKey(key);
    return kind ? kind->cliName : key;
}

} // namespace

void CLookupEngine::installHttpStarters()
{
    // Each starter gets as its param the URL built when the item was queued; a fetch that returns
    // false leaves the item to wait in the queue.
    setStarter(LookupKind::HomePage, [this](const QString &domain, const QString &url) {
        return m_http.TryStartHomePageFetch(url, domain, LookupKind::HomePage);
    });
    for (const WebLookupKind &kind : WebLookupKinds()) {
        // The trademark kind gets no starter of its own; its work runs as a login followed by
        // searches, registered below.
        if (kind.bit == LOOKUP_TRADEMARK)
            continue;
        // The key is captured per kind so each fetch is tagged with its own kind, which is how
        // OnHttpResult routes the answer back.
        const QString key = kind.key;
        setStarter(key, [this, key](const QString &domain, const QString &url) {
            return m_http.TryStartWebFetch(url, domain, key);
        });
    }
    setStarter(LookupKind::TessLogin, [this](const QString &domain, const QString &url) {
        return m_http.TryStartWebFetch(url, domain, LookupKind::TessLogin);
    });
    // Searches go through startTessSearch, which needs a session and puts its token into the URL.
    setStarter(LookupKind::TessSearch,
               [this](const QString &domain, const QString &url) { return startTessSearch(domain, url); });
}

QString CLookupEngine::UnavailableReason(quint32 bit) const
{
    // A web kind's own reason wins over the generic one; a bit that has a starter and no reason
    // gives an empty string.
    if (const WebLookupKind *kind = FindWebLookupKind(bit)) {
        const QString reason = WebLookupUnavailableReason(*kind);
        if (!reason.isEmpty())
            return reason;
    }
    if (!(m_supportedMask & bit))
        return QStringLiteral("This kind of lookup is not available in this version.");
    return QString();
}

void CLookupEngine::queueHttpLookups(const QString &domain, quint32 mask, bool beforeHomePage)
{
    for (const WebLookupKind &kind : WebLookupKinds()) {
        // Called once before and once after the home page: with beforeHomePage true every web
        // visibility kind in the mask is queued and the trademark search skipped, with false only
        // the trademark search. Example: Alexa and trademark bits, true, queue Alexa alone.
        if (!(mask & kind.bit) || (kind.bit == LOOKUP_TRADEMARK) == beforeHomePage)
            continue;
        if (kind.bit == LOOKUP_TRADEMARK)
            QueueTessSearch(domain, false);
        else
            QueueWebVisibilityLookup(domain, kind.name);
    }
}

bool CLookupEngine::QueueWebVisibilityLookup(const QString &domain, const QString &kindName)
{
    const WebLookupKind *kind = nullptr;
    // The name matches without regard to case; the trademark kind is never picked here.
    for (const WebLookupKind &k : WebLookupKinds()) {
        if (k.bit != LOOKUP_TRADEMARK && k.name.compare(kindName, Qt::CaseInsensitive) == 0)
            kind = &k;
    }
    if (!kind || !m_doc)
        return false;
    const QString base = WebServiceBase(*kind);
    if (base.isEmpty())
        return false;
    // Forced, -1 is passed so the row's stamp age does not hold the lookup back.
    const int due = m_forceNetworkChecks ? -1 : LookupIntervalMinutes();
    if (!IsLookupDue(m_doc->domains(), domain, StampColumn::webVisibility(kind->name), due))
        return false;
    QString url;
    // The URL is built per service; the default branch builds the Alexa request for any other web
    // kind.
    switch (kind->bit) {
    case LOOKUP_GOOGLE_LINKS:
        url = BuildGoogleLinkUrl(base, domain);
        break;
    case LOOKUP_YAHOO_LINKS:
        url = BuildYahooApiUrl(base, Setting::YahooApiAppId.get(), domain);
        break;
    case LOOKUP_BING_LINKS:
        url = BuildBingLinkUrl(base, domain);
        break;
    case LOOKUP_GOOGLE_PR:
        url = BuildPageRankUrl(base, QStringLiteral("http://") + WwwDomain(domain));
        break;
    default:
        url = BuildAlexaUrl(base, domain);
        break;
    }
    return AddToLookupQueue(kind->key, domain, url, false);
}

bool CLookupEngine::QueueTessSearch(const QString &domain, bool front)
{
    const QString base = ServiceBase(Setting::TrademarkHost.get());
    if (!m_doc || base.isEmpty())
        return false;
    // The login is queued ahead of the due check; the search item waits in the queue, refused by
    // its starter, until a session exists.
    if (!hasSession(m_tessState))
        StartTessLogin(domain);
    const int due = m_forceNetworkChecks ? -1 : LookupIntervalMinutes();
    if (!IsLookupDue(m_doc->domains(), domain, StampColumn::Trademark, due))
        return false;
    return AddToLookupQueue(LookupKind::TessSearch, domain, TessSearchUrl(base, domain), front);
}

void CLookupEngine::StartTessLogin(const QString &domain)
{
    const QString base = ServiceBase(Setting::TrademarkHost.get());
    // At most one login is outstanding: none is queued while one is queued or any trademark job
    // runs.
    if (base.isEmpty() || IsQueued(LookupKind::TessLogin) || IsTessBusy())
        return;
    AddToLookupQueue(LookupKind::TessLogin, domain, TessLoginUrl(base), false);
}

bool CLookupEngine::IsTessBusy() const
{
    for (const QString &id : m_http.RunningJobIds()) {
        // Running job ids are matched as text: one containing the login key, or the search key
        // anywhere after its first character, counts as busy.
        if (id.contains(LookupKind::TessLogin) || id.indexOf(LookupKind::TessSearch) > 0)
            return true;
    }
    return false;
}

bool CLookupEngine::startTessSearch(const QString &domain, const QString &url)
{
    // Only one trademark job runs at a time; false keeps the item queued for a later pass.
    if (!hasSession(m_tessState)) {
        StartTessLogin(domain);
        return false;
    }
    if (IsTessBusy())
        return false;
    QString withState = url;
    // The token goes in at start, not at queue time, so a login that happened since queueing is
    // used.
    withState.replace(kTessStateMarker, m_tessState);
    return m_http.TryStartWebFetch(withState, domain, LookupKind::TessSearch);
}

bool CLookupEngine::OnTessSearchResult(const QString &domain, const QString &page, int *row)
{
    // An expired session drops the token and queues a login; false makes the caller queue the
    // search again.
    if (IsTessSessionExpired(page)) {
        m_tessState.clear();
        StartTessLogin(domain);
        return false;
    }
    CTessResultList list;
    if (ParseTessResults(list, domain, page)) {
        *row = StoreTmCount(*m_doc, domain, list.count);
        return true;
    }
    if (IsTessErrorPage(page)) {
        *row = StoreTmCount(*m_doc, domain, -1);
        return true;
    }
    // An unreadable page: false, and the caller decides whether to ask again.
    return false;
}

void CLookupEngine::OnHttpResult(const HttpResult &r)
{
    // row stays -1 and columns empty when nothing was stored, so the report names no columns.
    int row = -1;
    QStringList columns;
    const auto is = [&r](const QString &key) { return r.key.compare(key, Qt::CaseInsensitive) == 0; };
    if (!m_doc) {
        // No project: nothing to store.
    } else if (is(LookupKind::HomePage)) {
        const HomePageStoreResult stored = StoreHomePageResult(*m_doc, r);
        for (const QString &alert : stored.alerts)
            RaiseAlert(m_alerts, alert);
        if (stored.stored) {
            row = m_doc->domains().FindDomainRow(r.domain);
            // The raw headers stay in the row; the report names the one-line columns.
            columns = {HomePageColumn::Status,     HomePageColumn::Title, HomePageColumn::RedirectUrl,
                       HomePageColumn::TokenFound, HomePageColumn::Size,  HomePageColumn::Modified,
                       HomePageColumn::CheckedAt};
        }
    } else if (is(LookupKind::TessLogin)) {
        // A failed fetch and a page without a token both end as a failed login.
        m_tessState = r.success ? TessStateFromLoginPage(r.text) : QString();
        if (!m_tessState.isEmpty()) {
            m_tessLoginFailures = 0;
        } else {
            m_tessState = kTessFailed;
            // Each waiting search would ask for another login, without end.
            if (++m_tessLoginFailures >= kMaxTessAttempts) {
                // The counter restarts and every queued item whose text starts with "tess" is
                // dropped.
                m_tessLoginFailures = 0;
                RemoveFromLookupQueue(QStringLiteral("tess"));
            }
        }
    } else if (is(LookupKind::TessSearch)) {
        if (!r.success) {
            // A failed fetch marks the session failed; the search is not asked again and is
            // reported with no columns.
            m_tessState = kTessFailed;
        } else if (OnTessSearchResult(r.domain, r.text, &row)) {
            m_tessRereads.remove(r.domain.toLower());
            columns = {WebColumn::TmRecords, WebColumn::TmCheckedAt};
        } else if (IsTessSessionExpired(r.text) || ++m_tessRereads[r.domain.toLower()] < kMaxTessAttempts) {
            QueueTessSearch(r.domain, false);
            // The slot is freed without a report, since nothing was stored yet.
            slotFreed(); // asked again: nothing to report yet
            return;
        } else {
            m_tessRereads.remove(r.domain.toLower());
        }
    } else if (const WebLookupKind *kind = FindWebLookupKindByKey(r.key); kind && r.success) {
        switch (kind->bit) {
        case LOOKUP_GOOGLE_LINKS:
        case LOOKUP_YAHOO_LINKS:
        case LOOKUP_BING_LINKS: {
            // The count parser is chosen by the kind's engine.
            const int count = kind->bit == LOOKUP_GOOGLE_LINKS  ? ParseGoogleCount(r.text)
                              : kind->bit == LOOKUP_YAHOO_LINKS ? ParseYahooApiCount(r.text)
                                                                : ParseBingCount(r.text);
            row = StoreLinkCount(*m_doc, r.domain, kind->engine, count);
            columns = {WebColumn::Links(kind->engine), WebColumn::SeLinks, WebColumn::SitepopCheckedAt(kind->engine)};
            break;
        }
        case LOOKUP_GOOGLE_PR:
            row = StorePageRank(*m_doc, r.domain, ParsePageRank(r.text));
            columns = {WebColumn::GooglePr, WebColumn::GooglePrCheckedAt};
            break;
        // Any other web kind's answer is read as Alexa's rank and links.
        default: {
            const AlexaReply reply = ParseAlexa(r.text);
            row = StoreAlexa(*m_doc, r.domain, reply.rank, reply.links);
            columns = {WebColumn::AlexaRank, WebColumn::AlexaLinks, WebColumn::AlexaCheckedAt};
            break;
        }
        }
    }
    // The login is a step of the search, not a result of its own.
    if (is(LookupKind::TessLogin))
        slotFreed();
    else
        networkCheckDone(reportedKind(r.key), r.domain, row, columns);
}

} // namespace quintor
