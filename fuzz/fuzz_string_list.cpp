// A string-list file (domainfinder.bin, the domain pad, tagged e-mails, site IPs) read from a
// file, and the Domain Finder's load of the same bytes. What was read must be written back
// and read again unchanged.

#include "fuzz_support.h"

#include "data/archive.h"
#include "lookup/domain_finder.h"

#include <QBuffer>

using namespace quintor;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::writeScratchFile(QStringLiteral("lists/domainpad.bin"), data, size);
    QStringList list;
    QString error;
    const bool ok = ReadStringListFile(path, list, &error);
    fuzz::require(ok || !error.isEmpty());

    QByteArray bytes = fuzz::bytesOf(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ArchiveReader reader(&buffer);
    CDomainFinderData finder;
    finder.Load(reader);
    fuzz::require(finder.records() == list);
    for (int i = 0; i < finder.size(); ++i) {
        CDomainFinderData::RecordName(finder.at(i));
        CDomainFinderData::IsAvailableRecord(finder.at(i));
    }

    const QString copy = fuzz::scratchDir().path() + QStringLiteral("/lists/copy.bin");
    fuzz::require(WriteStringListFile(copy, list));
    QStringList reread;
    fuzz::require(ReadStringListFile(copy, reread));
    fuzz::require(reread == list);
    return 0;
}
