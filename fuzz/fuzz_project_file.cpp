// A project file opened by the document: its four texts, then the data files beside it (none
// here). Whatever the file says, the project name that comes out must stay inside the data
// store path.

#include "fuzz_support.h"

#include "data/document.h"
#include "data/project_store.h"

using namespace quintor;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::writeScratchFile(QStringLiteral("data/Fuzzed/Fuzzed") + kProjectExtension, data, size);
    CVelmarDoc doc;
    doc.OpenProject(path);
    fuzz::require(IsValidProjectName(doc.GetProjectName()));
    return 0;
}
