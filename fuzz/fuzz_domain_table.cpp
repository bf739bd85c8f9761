// domaindata.bin through the domain table's load. What was read must survive a store and a
// second load unchanged: the program saves what it loaded.

#include "fuzz_support.h"

#include "data/archive.h"
#include "data/domain_table.h"

#include <QBuffer>

using namespace quintor;

namespace {

QByteArray store(const CDomainManagerData &table)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    ArchiveWriter w(&buffer);
    table.Store(w);
    fuzz::require(w.flush());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = fuzz::bytesOf(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ArchiveReader reader(&buffer);
    CDomainManagerData table;
    QStringList errors;
    table.Load(reader, errors);

    // The loaded table is used as the program uses it.
    table.RebuildIndex();
    for (int row = 0; row < table.GetSize(); ++row) {
        const QString name = table.GetText(row, QStringLiteral("Domain"));
        table.FindDomainRow(name);
        table.GetDisplayPosition(row);
    }
    table.SortDisplayByTld(true);

    const QByteArray saved = store(table);
    QBuffer again(const_cast<QByteArray *>(&saved));
    again.open(QIODevice::ReadOnly);
    ArchiveReader rereader(&again);
    CDomainManagerData reloaded;
    QStringList reloadErrors;
    reloaded.Load(rereader, reloadErrors);
    fuzz::require(reloadErrors.isEmpty());
    fuzz::require(reloaded.GetSize() == table.GetSize());
    fuzz::require(store(reloaded) == saved);
    return 0;
}
