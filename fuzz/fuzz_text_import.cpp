// The text import: the bytes of an imported file decoded as the import decodes them (UTF-16LE
// after FF FE, else UTF-8 when valid, else Windows-1252), then added to a scratch Domain
// Finder list. Every name the import counts as new is in the list exactly once (A-Z folded,
// as the list compares names).

#include "fuzz_support.h"

#include "data/generic_data.h"
#include "lookup/domain_finder.h"
#include "names/domain_input.h"
#include "platform/code_page.h"

#include <QSet>

using namespace quintor;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QString text = decodeImportedText(bytes);
    if (isValidUtf8(bytes) && !bytes.startsWith("\xFF\xFE")) {
        // Valid UTF-8 comes through unchanged but for its byte-order mark; a second mark
        // right after the first is dropped as well (the UTF-8 decoder skips a leading one).
        QByteArrayView rest = bytes;
        for (int i = 0; i < 2 && rest.startsWith("\xEF\xBB\xBF"); ++i)
            rest = rest.sliced(3);
        fuzz::require(text.toUtf8() == rest);
    }

    CDomainFinderData finder;
    const int added = AddDomainsText(text, {QStringLiteral("com"), QStringLiteral("net")}, finder);
    fuzz::require(added == finder.size());
    QSet<QString> names;
    for (int i = 0; i < finder.size(); ++i) {
        const QString name = CDomainFinderData::RecordName(finder.at(i)).toString();
        fuzz::require(!name.isEmpty());
        names.insert(foldAZ(name));
    }
    fuzz::require(names.size() == finder.size());
    return 0;
}
