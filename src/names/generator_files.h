#pragma once

#include "names/generators.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace quintor {

// The files around the generators: word files read a line at a time, the three keyword lists
// kept between uses of their dialog, the built-in word lists, and the template export.

// Reads a word file line by line without holding the whole of it: UTF-16 after its byte-order
// mark, otherwise each line UTF-8 when valid, else Windows-1252. Lines are handed over without
// their line end; false from line stops the reading. error is set when the file cannot be
// read or a line is longer than maxLineLength characters.
struct WordFileResult
{
    qint64 lines = 0;
    QString error;
};
WordFileResult ReadWordFileLines(const QString &path, const std::function<bool(const QString &line)> &line,
                                 qsizetype maxLineLength = 1 << 20);
// The words of a whole word file for a combination list (GetListWords of each line); error
// set, and words empty, when the file cannot be read or its words pass maxBytes of text.
QStringList ReadComboWordFile(const QString &path, QString &error, qint64 maxBytes = qint64(256) << 20);

// The built-in word list 1, 2 or 3 (left, middle, right) that "Auto" loads; empty otherwise.
QStringList DefaultKeywordList(int list);
// Where keyword list 1, 2 or 3 is kept between uses of the dialog: "w-N.txt" in the folder
// "WordList" of the program's settings folder.
QString KeywordListPath(int list);
// The text of a kept list; empty when there is none or it cannot be read.
QString LoadKeywordList(int list);
// Keeps the text of a list as UTF-16 with a byte-order mark and CR LF line ends (the folder is
// made when missing); false when it cannot be written.
bool SaveKeywordList(int list, const QString &text);

// Writes the template's words crossed with the TLDs (ExpandTemplateWithTlds) to path as
// UTF-16 with a byte-order mark, one name a line with CR LF. The file is written beside the
// target and put in its place only when complete; an aborted or failed export leaves the old
// file as it was.
struct TemplateExport
{
    quint64 names = 0;
    bool aborted = false;
    QString error;
};
TemplateExport ExportTemplateToFile(QStringView pattern, const QStringList &tlds, const QString &path,
                                    const GeneratorControl &control = {});

namespace GeneratorText {
inline const QString CannotWriteFile = QStringLiteral("The file %1 cannot be written: %2");
inline const QString BusyGenerating = QStringLiteral("Busy!\r\nPlease wait for the word generation to end.");
inline const QString BusyClosing = QStringLiteral("Busy!\r\nPlease abort the word generation first.");
inline const QString Exported = QStringLiteral("%1 names written to %2.");
inline const QString ExportAborted = QStringLiteral("The export was aborted; the file was not written.");
inline const QString TemplateHelp =
    QStringLiteral("Please type the text template here.\nEg: ???web\n\n? - Alphabets (a-z) + digits (0-9)\n"
                   "& - Only alphabets (a-z)\n# - Only digits (0-9)");
inline const QString KeywordHelp = QStringLiteral(
    "Domain names are created by merging the entries in the three lists below. The 'Auto' buttons will load a "
    "default set of words into each of these windows. You can also manually type in the words or load from a text "
    "file.");
} // namespace GeneratorText

} // namespace quintor
