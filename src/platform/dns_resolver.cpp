/*
 * Resolves names to IPv4 addresses, addresses to PTR names, and domains to MX records. It uses
 * either the system resolver or a single name server chosen once, from QUINTOR_DNS_SERVER or
 * setDnsServerOverride(), and kept under a mutex. In system mode, A and PTR lookups use
 * getaddrinfo/getnameinfo, and the calling thread's resolver time-outs are clamped once per
 * thread. MX lookups, and every lookup in override mode, build a private resolver state per query
 * in runQuery. That query's answer section is parsed into records, and the end of any CNAME chain
 * is found before matching records are taken.
 */
#include "platform/dns_resolver.h"

#include <QMutex>
#include <QMutexLocker>
#include <QtGlobal>

#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <netdb.h>
#include <netinet/in.h>
#include <resolv.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace quintor {

namespace {

enum class ServerMode {
    System,
    Override,
    // Set when the configured text cannot be parsed. The raw text is kept so dnsServerOverride()
    // can still report it.
    Unusable, // a server was named in a form we cannot use: fail rather than ask the system
};

struct ServerChoice
{
    ServerMode mode = ServerMode::System;
    sockaddr_in address{};
    QString text;
};

// These three globals are guarded by g_serverMutex. g_serverDecided makes the environment variable
// count only until the first lookup or an explicit override.
QMutex g_serverMutex;
ServerChoice g_server;
bool g_serverDecided = false;

bool parseServer(const QString &text, ServerChoice *out)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        *out = ServerChoice{};
        return true;
    }
    QString host = trimmed;
    int port = NAMESERVER_PORT;
    const qsizetype colon = trimmed.lastIndexOf(u':');
    if (colon >= 0) {
        host = trimmed.left(colon);
        bool ok = false;
        port = trimmed.mid(colon + 1).toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return false;
    }
    in_addr address{};
    if (inet_pton(AF_INET, host.toLatin1().constData(), &address) != 1)
        return false;
    ServerChoice choice;
    choice.mode = ServerMode::Override;
    choice.address.sin_family = AF_INET;
    choice.address.sin_port = htons(static_cast<quint16>(port));
    choice.address.sin_addr = address;
    choice.text = trimmed;
    *out = choice;
    return true;
}

// Both callers hold g_serverMutex. An unparsable text leaves the mode Unusable, so lookups fail
// instead of falling back to the system resolver.
void applyServerText(const QString &text)
{
    if (!parseServer(text, &g_server)) {
        g_server = ServerChoice{};
        g_server.mode = ServerMode::Unusable;
        g_server.text = text;
    }
}

// Returns a copy, so callers can use the choice after the lock is released even if another thread
// changes the override meanwhile.
ServerChoice currentServer()
{
    QMutexLocker lock(&g_serverMutex);
    if (!g_serverDecided) {
        g_serverDecided = true;
        applyServerText(qEnvironmentVariable("QUINTOR_DNS_SERVER"));
        if (g_server.mode == ServerMode::Unusable)
            qWarning("QUINTOR_DNS_SERVER is not of the form 127.0.0.1:PORT; every name lookup will fail");
    }
    return g_server;
}

// getaddrinfo and getnameinfo read the calling thread's resolver state; a dead name server
// would otherwise hold a lookup worker for the system's full time-out on every query.
void boundSystemResolverOfThisThread()
{
    // Per thread, because _res is per-thread resolver state. Each worker thread clamps its own
    // state once, on its first system lookup.
    thread_local bool bounded = false;
    if (bounded)
        return;
    bounded = true;
    if (res_init() != 0)
        return;
    _res.retrans = std::clamp(_res.retrans, 1, kDnsSystemRetransSeconds);
    _res.retry = std::clamp(_res.retry, 1, kDnsSystemAttempts);
}

// Compares ASCII letters case-insensitively, so "Mail.Example" matches "mail.example". All other
// bytes must be equal exactly.
bool sameName(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char x = a.at(i);
        char y = b.at(i);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// The name as it is asked for (without a trailing dot), or an empty text when it is no
// valid name: no empty label, labels of at most 63 bytes, at most 253 bytes in all.
QByteArray queryName(const QByteArray &host)
{
    // For example, "example.com." becomes "example.com", while ".", "a..b" and a 64-byte label
    // give an empty result. An embedded NUL is rejected because the name is later passed as a C
    // string.
    QByteArray name = host;
    if (name.endsWith('.'))
        name.chop(1);
    if (name.isEmpty() || name.size() > 253 || name.contains('\0'))
        return {};
    for (const QByteArray &label : name.split('.')) {
        if (label.isEmpty() || label.size() > 63)
            return {};
    }
    return name;
}

// Maps the resolver's h_errno to the EAI_* codes that the getaddrinfo path also reports, so
// callers see one set of codes in both modes.
int errorForHErrno(int hErrno)
{
    switch (hErrno) {
    case HOST_NOT_FOUND:
        return EAI_NONAME;
    case NO_DATA:
        return EAI_NODATA;
    case TRY_AGAIN:
        return EAI_AGAIN;
    default:
        return EAI_FAIL;
    }
}

// rdata points into the owning Answer's bytes. It is valid only while that Answer lives and its
// buffer is not resized.
struct Record
{
    int type = 0;
    QByteArray owner;
    const unsigned char *rdata = nullptr;
    int rdlength = 0;
};

struct Answer
{
    std::vector<unsigned char> bytes;
    int length = 0;
    std::vector<Record> records; // the answer section, class IN only
    int error = 0;               // EAI_* when the query failed

    // A name stored in the message at at, or an empty text. Only names that end within
    // [at, limit) are accepted (a record's data must not run into the next record).
    QByteArray expandName(const unsigned char *at, const unsigned char *limit) const
    {
        char name[NS_MAXDNAME];
        // dn_expand follows compression pointers anywhere within the received message. The
        // returned count is the number of bytes the name occupies at `at`, which the limit check
        // tests.
        const int used = dn_expand(bytes.data(), bytes.data() + length, at, name, sizeof name);
        if (used < 0 || at + used > limit)
            return {};
        return QByteArray(name);
    }

    // The owner whose records answer a question for name: name itself, or the end of the
    // CNAME chain that starts at it. Empty when the chain loops or cannot be read.
    QByteArray chainEnd(const QByteArray &name) const
    {
        // Longer chains than this are not followed by resolvers either.
        constexpr int kMaxAliases = 16;
        QByteArray current = name;
        // hop runs from 0 to kMaxAliases, so at most 17 aliases are followed. For example, with a
        // CNAME from a to b and no alias for b, hop 0 moves to b and hop 1 returns b. A loop such
        // as a→b→a uses up every hop and ends with an empty result.
        for (int hop = 0; hop <= kMaxAliases; ++hop) {
            const auto alias = std::find_if(records.begin(), records.end(), [&](const Record &r) {
                return r.type == ns_t_cname && sameName(r.owner, current);
            });
            if (alias == records.end())
                return current;
            current = expandName(alias->rdata, alias->rdata + alias->rdlength);
            if (current.isEmpty())
                return {};
        }
        return {};
    }
};

// One query of type for name at the server in force. On failure answer->error is set.
bool runQuery(const QByteArray &name, int type, Answer *answer)
{
    const ServerChoice server = currentServer();
    if (server.mode == ServerMode::Unusable) {
        answer->error = EAI_FAIL;
        return false;
    }
    // Each query gets its own zeroed resolver state, so concurrent queries share nothing and the
    // override never touches the system's per-thread state.
    struct __res_state state;
    std::memset(&state, 0, sizeof state);
    if (res_ninit(&state) != 0) {
        answer->error = EAI_FAIL;
        return false;
    }
    if (server.mode == ServerMode::Override) {
        // The override replaces the whole server list with the one address, so no other name
        // server is ever asked.
        state.nscount = 1;
        state.nsaddr_list[0] = server.address;
        state.retrans = kDnsOverrideRetransSeconds;
        state.retry = kDnsOverrideAttempts;
    } else {
        state.retrans = std::clamp(state.retrans, 1, kDnsSystemRetransSeconds);
        state.retry = std::clamp(state.retry, 1, kDnsSystemAttempts);
    }
    answer->bytes.resize(NS_MAXMSG);
    const int size = static_cast<int>(answer->bytes.size());
    const int n = res_nquery(&state, name.constData(), ns_c_in, type, answer->bytes.data(), size);
    // h_errno is read from the state before res_nclose discards it.
    const int hErrno = state.res_h_errno;
    res_nclose(&state);
    if (n < 0) {
        answer->error = errorForHErrno(hErrno);
        return false;
    }
    // Keeps parsing within the buffer even if the reported reply length is larger than the buffer.
    answer->length = std::min(n, size);

    ns_msg msg;
    if (ns_initparse(answer->bytes.data(), answer->length, &msg) != 0) {
        answer->error = EAI_FAIL;
        return false;
    }
    const int count = ns_msg_count(msg, ns_s_an);
    for (int i = 0; i < count; ++i) {
        ns_rr rr;
        // One unreadable record fails the whole answer rather than yielding a partial record list.
        if (ns_parserr(&msg, ns_s_an, i, &rr) != 0) {
            answer->error = EAI_FAIL;
            return false;
        }
        if (ns_rr_class(rr) != ns_c_in)
            continue;
        answer->records.push_back({ns_rr_type(rr), QByteArray(ns_rr_name(rr)), ns_rr_rdata(rr), ns_rr_rdlen(rr)});
    }
    return true;
}

bool resolveThroughSystem(const QByteArray &name, quint32 *address, int *error)
{
    boundSystemResolverOfThisThread();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // A single socket type, so each address comes back once rather than once per protocol. Only
    // the first result is used.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *result = nullptr;
    const int rc = getaddrinfo(name.constData(), nullptr, &hints, &result);
    if (rc != 0 || !result) {
        *error = rc != 0 ? rc : EAI_NODATA;
        return false;
    }
    *address = reinterpret_cast<const sockaddr_in *>(result->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(result);
    return true;
}

} // namespace

bool setDnsServerOverride(const QString &hostPort)
{
    QMutexLocker lock(&g_serverMutex);
    // Marking the choice as decided means QUINTOR_DNS_SERVER is never read afterwards, even when
    // an empty text restores the system resolver.
    g_serverDecided = true;
    applyServerText(hostPort);
    return g_server.mode != ServerMode::Unusable;
}

QString dnsServerOverride()
{
    const ServerChoice server = currentServer();
    // In Unusable mode this returns the rejected text, so callers can show what was set.
    return server.mode == ServerMode::System ? QString() : server.text;
}

bool resolveA(const QByteArray &host, quint32 *addressNetworkOrder, int *error)
{
    int ignored = 0;
    // Binds err to a local when no error pointer is given, so the code below can always assign to
    // it.
    int &err = error ? *error : ignored;
    const QByteArray name = queryName(host);
    if (name.isEmpty()) {
        err = EAI_NONAME;
        return false;
    }
    in_addr numeric{};
    // Dotted addresses are returned in both modes, without any query.
    if (inet_pton(AF_INET, name.constData(), &numeric) == 1) {
        *addressNetworkOrder = numeric.s_addr;
        return true;
    }
    if (currentServer().mode == ServerMode::System)
        return resolveThroughSystem(name, addressNetworkOrder, &err);

    Answer answer;
    if (!runQuery(name, ns_t_a, &answer)) {
        err = answer.error;
        return false;
    }
    const QByteArray owner = answer.chainEnd(name);
    if (owner.isEmpty()) {
        err = EAI_FAIL;
        return false;
    }
    for (const Record &r : answer.records) {
        // Only a 4-byte A record owned by the chain's end counts; A records for other owners in
        // the answer are ignored.
        if (r.type == ns_t_a && r.rdlength == NS_INADDRSZ && sameName(r.owner, owner)) {
            std::memcpy(addressNetworkOrder, r.rdata, NS_INADDRSZ);
            return true;
        }
    }
    err = EAI_NODATA;
    return false;
}

bool reverseName(quint32 addressNetworkOrder, QString *host)
{
    if (currentServer().mode == ServerMode::System) {
        boundSystemResolverOfThisThread();
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = addressNetworkOrder;
        char name[NI_MAXHOST] = {};
        // NI_NAMEREQD makes an address without a name fail, instead of yielding its numeric form.
        if (getnameinfo(reinterpret_cast<const sockaddr *>(&sa), sizeof sa, name, sizeof name, nullptr, 0,
                        NI_NAMEREQD) != 0)
            return false;
        *host = QString::fromLatin1(name);
        return !host->isEmpty();
    }

    unsigned char octets[4];
    std::memcpy(octets, &addressNetworkOrder, sizeof octets);
    const QByteArray name = QByteArray::number(octets[3]) + '.' + QByteArray::number(octets[2]) + '.' +
                            QByteArray::number(octets[1]) + '.' + QByteArray::number(octets[0]) + ".in-addr.arpa";
    Answer answer;
    if (!runQuery(name, ns_t_ptr, &answer))
        return false;
    const QByteArray owner = answer.chainEnd(name);
    if (owner.isEmpty())
        return false;
    for (const Record &r : answer.records) {
        if (r.type != ns_t_ptr || !sameName(r.owner, owner))
            continue;
        const QByteArray target = answer.expandName(r.rdata, r.rdata + r.rdlength);
        // The first usable PTR target is returned; an empty or root target is skipped in favour of
        // a later record.
        if (target.isEmpty() || target == ".")
            continue;
        *host = QString::fromLatin1(target);
        return true;
    }
    return false;
}

bool lookupMx(const QByteArray &domain, QList<MxRecord> *out)
{
    out->clear();
    const QByteArray name = queryName(domain);
    if (name.isEmpty())
        return false;
    Answer answer;
    if (!runQuery(name, ns_t_mx, &answer))
        return false;
    const QByteArray owner = answer.chainEnd(name);
    if (owner.isEmpty())
        return false;
    for (const Record &r : answer.records) {
        // MX data is a 16-bit preference followed by the exchanger's name, so anything shorter
        // than 3 bytes cannot hold both.
        if (r.type != ns_t_mx || r.rdlength < 3 || !sameName(r.owner, owner))
            continue;
        const QByteArray exchanger = answer.expandName(r.rdata + NS_INT16SZ, r.rdata + r.rdlength);
        // A root exchanger (a "null MX") says that the domain takes no mail at all.
        if (exchanger.isEmpty() || exchanger == ".")
            continue;
        // ns_get16 reads the preference in network byte order from the first two bytes of the
        // record data.
        out->append({static_cast<int>(ns_get16(r.rdata)), QString::fromLatin1(exchanger)});
    }
    return !out->isEmpty();
}

} // namespace quintor
