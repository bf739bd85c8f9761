#pragma once

// Shared set-up of the fuzz harnesses: a private settings root and data store path, so that
// no harness reads or writes the user's own profile, and a scratch folder for the readers
// that take a path.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

#include "platform/settings_tree.h"

namespace quintor::fuzz {

inline QTemporaryDir &scratchDir()
{
    static QTemporaryDir dir;
    return dir;
}

inline void init()
{
    static int argc = 1;
    static char name[] = "quintor-fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    const QTemporaryDir &dir = scratchDir();
    if (!dir.isValid())
        std::abort();
    const QString config = dir.path() + QStringLiteral("/config");
    const QString data = dir.path() + QStringLiteral("/data");
    QDir().mkpath(config);
    QDir().mkpath(data);
    qputenv("QUINTOR_CONFIG_HOME", config.toLocal8Bit());
    qputenv("QUINTOR_DATA_HOME", data.toLocal8Bit());
    setConfigRoot(config);
}

// The input as a byte array that shares the fuzzer's buffer.
inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// Writes the input to relPath under the scratch folder (folders made as needed); its path.
inline QString writeScratchFile(const QString &relPath, const uint8_t *data, size_t size)
{
    const QString path = scratchDir().path() + QLatin1Char('/') + relPath;
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytesOf(data, size)) != static_cast<qint64>(size))
        std::abort();
    return path;
}

// A broken expectation of a harness: libFuzzer records the input as a crash.
inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace quintor::fuzz
