#pragma once

#include <QByteArray>
#include <QString>

namespace quintor {

// "The ANSI code page" is Windows-1252: projects, imports and outgoing protocol text come
// from and go to Windows machines. Characters the code page lacks become '?'.
QByteArray toAnsi(QStringView text);
QString fromAnsi(QByteArrayView bytes);

// Text of an imported file: FF FE starts UTF-16LE; without a byte-order mark, UTF-8 when
// the bytes are valid UTF-8 (an EF BB BF mark is dropped), Windows-1252 otherwise.
QString decodeImportedText(QByteArrayView bytes);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(QByteArrayView bytes);

} // namespace quintor
