// The .zur legacy portfolio reader: the records of a hostile file added to a table that
// already holds a row. Every row it adds carries a domain and a fresh serial number.

#include "fuzz_support.h"

#include "data/domain_table.h"
#include "data/legacy_import.h"

#include <QSet>

using namespace quintor;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::writeScratchFile(QStringLiteral("import/portfolio.zur"), data, size);
    CDomainManagerData table;
    table.BeginAddDomains();
    table.AddDomain(QStringLiteral("present.com"));
    table.EndAddDomains();
    const int before = table.GetSize();

    const int added = ImportLegacyFile(table, path);
    fuzz::require(added >= 0 && table.GetSize() == before + added);
    QSet<quint32> sids;
    for (int row = 0; row < table.GetSize(); ++row) {
        const quint32 sid = table.SidOfRow(row);
        fuzz::require(sid != 0 && !sids.contains(sid));
        sids.insert(sid);
    }
    fuzz::require(table.FindDomainRow(QStringLiteral("present.com")) >= 0);
    return 0;
}
