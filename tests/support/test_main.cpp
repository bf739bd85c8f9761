/*
 * Keeps the registered test classes and runs each through QtTest. Every -class NAME pair is taken
 * out of the arguments, so QtTest never sees it, and the rest are passed on unchanged.
 */
#include "test_main.h"

#include <QByteArray>
#include <QList>

#include <cstring>
#include <memory>

namespace quintor::test {

std::vector<Registration> &registry()
{
    static std::vector<Registration> r;
    return r;
}

int runAll(int argc, char **argv)
{
    QList<QByteArray> wanted;
    std::vector<char *> args;
    args.push_back(argv[0]);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-class") == 0 && i + 1 < argc) {
            wanted << QByteArray(argv[++i]);
            continue;
        }
        args.push_back(argv[i]);
    }
    int failures = 0;
    int ran = 0;
    for (const Registration &r : registry()) {
        // With no -class given the filter is empty and every class runs.
        if (!wanted.isEmpty() && !wanted.contains(QByteArray(r.name)))
            continue;
        std::unique_ptr<QObject> object(r.make());
        failures += QTest::qExec(object.get(), static_cast<int>(args.size()), args.data());
        ++ran;
    }
    // A filter that matched no class counts as a failure, so a mistyped name cannot pass silently.
    if (ran == 0 && !wanted.isEmpty())
        return 1;
    return failures == 0 ? 0 : 1;
}

} // namespace quintor::test
