// Writes small seed inputs of the binary formats with the program's own writers:
// make_seeds OUTDIR makes OUTDIR/<harness>/<seed>. A fuzzer starts from these and from the
// text seeds kept in fuzz/seeds/.

#include "data/archive.h"
#include "data/domain_table.h"
#include "data/legacy_import.h"
#include "data/project_store.h"
#include "platform/ole_date.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <functional>

using namespace quintor;

namespace {

// The output folder from the command line. main sets it before the first writeSeed call, and every
// seed path is built from it.
QString g_out;

// Makes OUTDIR/harness and opens the seed file there, truncated. body lays down the records
// through one ArchiveWriter, and the result is the writer's flush. A file that cannot be opened
// gives false and body is not run; a folder that cannot be made shows up as that failed open.
bool writeSeed(const QString &harness, const QString &name, const std::function<void(ArchiveWriter &)> &body)
{
    QDir().mkpath(g_out + QLatin1Char('/') + harness);
    QFile f(g_out + QLatin1Char('/') + harness + QLatin1Char('/') + name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    ArchiveWriter w(&f);
    body(w);
    return w.flush();
}

// Rows alternate their suffix: row 0 is "name0.co.uk", row 1 "name1.com", row 2 "name2.co.uk".
// Each row then gets a text, a date, a byte and a number under a column named only by text, so the
// stored table carries several value kinds.
void domainTable(ArchiveWriter &w, int rows)
{
    CDomainManagerData table;
    table.ResetTable(true);
    table.BeginAddDomains();
    for (int i = 0; i < rows; ++i)
        table.AddDomain(QStringLiteral("name%1.%2").arg(i).arg(i % 2 ? QStringLiteral("com") : QStringLiteral("co.uk")));
    table.EndAddDomains();
    for (int row = 0; row < table.GetSize(); ++row) {
        table.SetString(row, Col::Registrar, QStringLiteral("Registrar %1").arg(row));
        // The month is 1 + row % 12 and the day is 1 + row, so row 2 gives 2030-03-03.
        table.SetDate(row, Col::RegistryExpiry, OleDateTime::fromYmdHms(2030, 1 + row % 12, 1 + row).value);
        table.SetByte(row, Col::WriteProtect, static_cast<quint8>(row % 2));
        // row * 7: row 2 stores 14.
        table.SetLong(row, QStringLiteral("Custom Number"), row * 7);
    }
    table.Store(w);
}

// One .zur record laid down field by field: 10 texts, 6 dates (status, days), 4 name
// servers, 4 notes, the registrar's answer, 4 DWORDs, 4 contacts (or null objects), the
// category list.
void zurRecord(ArchiveWriter &w, const QString &domain, bool contacts)
{
    // The object tag comes first. The domain counts as the first of the 10 texts, so the loop
    // below writes texts 2 to 10.
    w.writeObjectTag(CDomainData::kClassName);
    w.writeString(domain);
    for (int i = 2; i <= 10; ++i)
        w.writeString(QStringLiteral("%1 field %2").arg(domain).arg(i));
    // Each date is a pair: a long status, then a double day number. Only the sixth has status 2,
    // and the days run 40000, 40100, … 40500.
    for (int i = 0; i < 6; ++i) {
        w.writeLong(i == 5 ? 2 : 0);
        w.writeDouble(40000.0 + i * 100);
    }
    for (int i = 1; i <= 4; ++i)
        w.writeString(QStringLiteral("ns%1.%2").arg(i).arg(domain));
    for (int i = 1; i <= 4; ++i)
        w.writeString(QStringLiteral("note %1").arg(i));
    w.writeString(QStringLiteral("Domain Name: %1\r\nRegistrar: Example\r\n").arg(domain));
    for (quint32 v : {1u, 2u, 3u, 4u})
        w.writeDword(v);
    // With contacts, slots 0 to 2 are CContactData objects of 11 texts each. Slot 3 is a null
    // object either way, and without contacts all four are null.
    for (int c = 0; c < 4; ++c) {
        if (!contacts || c == 3) {
            w.writeNullObject();
            continue;
        }
        w.writeObjectTag(CContactData::kClassName);
        for (int t = 1; t <= 11; ++t)
            w.writeString(QStringLiteral("c%1 t%2").arg(c).arg(t));
    }
    // The category list is its tag, a DWORD 2 matching the two names that follow, and a DWORD 0
    // before them.
    w.writeObjectTag(CSerStringArray::kClassName);
    w.writeDword(2);
    w.writeDword(0);
    w.writeString(QStringLiteral("Parked Domains"));
    w.writeString(QStringLiteral("Keyword Domains"));
}

} // namespace

// Every seed is attempted even after one fails, because ok only collects the results with &=. The
// exit status is 2 for a wrong argument count, 1 when any seed failed, and 0 otherwise.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds OUTDIR\n");
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    bool ok = true;

    ok &= writeSeed(QStringLiteral("fuzz_domain_table"), QStringLiteral("empty.bin"), [](ArchiveWriter &w) { domainTable(w, 0); });
    ok &= writeSeed(QStringLiteral("fuzz_domain_table"), QStringLiteral("three.bin"), [](ArchiveWriter &w) { domainTable(w, 3); });

    ok &= writeSeed(QStringLiteral("fuzz_project_file"), QStringLiteral("project.qtr5"), [](ArchiveWriter &w) {
        w.writeString(kProjectSignature);
        w.writeString(QStringLiteral("/home/user/Quintor Projects/"));
        w.writeString(QStringLiteral("Portfolio"));
        w.writeString(QString());
    });
    // The stored name climbs out of its folder with "../", and the folder is Windows-style. This
    // gives the fuzzer a start next to the case the project-file harness checks with
    // IsValidProjectName.
    ok &= writeSeed(QStringLiteral("fuzz_project_file"), QStringLiteral("climbing-name.qtr5"), [](ArchiveWriter &w) {
        w.writeString(kProjectSignature);
        w.writeString(QStringLiteral("C:\\Projects\\"));
        w.writeString(QStringLiteral("../../outside"));
        w.writeString(QStringLiteral("extra"));
    });

    ok &= writeSeed(QStringLiteral("fuzz_string_list"), QStringLiteral("names.bin"), [](ArchiveWriter &w) {
        // The three entries are a bare name, a record whose fields are joined by ";;;", and an
        // empty string.
        w.writeStringList({QStringLiteral("alpha.com"), QStringLiteral("beta.net;;;Available;;;-;;;-"), QString()});
    });
    ok &= writeSeed(QStringLiteral("fuzz_string_list"), QStringLiteral("empty.bin"),
                    [](ArchiveWriter &w) { w.writeStringList({}); });

    ok &= writeSeed(QStringLiteral("fuzz_legacy_import"), QStringLiteral("two-records.zur"), [](ArchiveWriter &w) {
        w.writeDword(2);
        zurRecord(w, QStringLiteral("alpha.com"), true);
        zurRecord(w, QStringLiteral("beta.net"), false);
    });
    // The count says 2, but the second slot is a null object, so the import meets a null record in
    // place of a domain.
    ok &= writeSeed(QStringLiteral("fuzz_legacy_import"), QStringLiteral("null-record.zur"), [](ArchiveWriter &w) {
        w.writeDword(2);
        zurRecord(w, QStringLiteral("gamma.org"), true);
        w.writeNullObject();
    });
    return ok ? 0 : 1;
}
