// The RDAP answer reader on hostile answers, as `parse` and a finished lookup read them: saved
// bytes with and without a name asked, and the same body as a live 200 and 404. Whatever comes,
// the record either settles the name from a domain object or error object, or is a failed
// lookup with its reason; a failure never reads free or taken.

#include "fuzz_support.h"

#include "net/rdap_http.h"
#include "whois/rdap_record.h"
#include "whois/whois_parser.h"

using namespace quintor;

namespace {

void requireSound(const WhoisRecord &r)
{
    if (r.outcome == WhoisRecord::Outcome::Failed) {
        fuzz::require(r.availability.startsWith(QStringLiteral("Lookup Failed [")));
        fuzz::require(!r.failure.isEmpty() && r.isRetryableFailure());
    } else {
        fuzz::require(r.availability == kStatusAvailable || r.availability.startsWith(kStatusTaken));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    for (const QString &domain : {QString(), QStringLiteral("taken.rtest")}) {
        WhoisRecord saved;
        if (ReadSavedRdapAnswer(bytes, saved, domain))
            requireSound(saved);
    }
    for (const int status : {200, 404}) {
        HttpGetResult got;
        got.transferred = true;
        got.httpStatus = status;
        got.body = bytes;
        got.finalUrl = QStringLiteral("https://rdap.example.test/domain/taken.rtest");
        const RdapAnswer a = ReadRdapAnswer(got, got.finalUrl, QStringLiteral("taken.rtest"));
        requireSound(a.record);
        fuzz::require((a.kind == RdapAnswer::Kind::Failed) == (a.record.outcome == WhoisRecord::Outcome::Failed));
    }
    return 0;
}
