/*
 * Reads and writes the text files around the name generators. ReadWordFileLines streams a word
 * file one line at a time, and both ReadComboWordFile and LoadKeywordList build on it.
 * SaveKeywordList and ExportTemplateToFile write UTF-16 little-endian text with a byte-order mark
 * and CR LF line ends. Each keyword list number maps to one path from KeywordListPath, so Load and
 * Save for the same number meet at one file. The export drives ExpandTemplateWithTlds with a block
 * sink that widens each ASCII byte to two bytes as it arrives, so the whole output is never held
 * in memory.
 */
#include "names/generator_files.h"

#include "net/net_text.h"
#include "platform/code_page.h"
#include "platform/file_set.h"
#include "platform/settings_tree.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringDecoder>

namespace quintor {

namespace {

// Decodes one line of an 8-bit word file: UTF-8 when it is valid, else Windows-1252.
QString decodeLine(const QByteArray &bytes)
{
    // Validity is judged per line, so one file can mix UTF-8 lines with lines that fall back to
    // fromAnsi.
    return isValidUtf8(bytes) ? QString::fromUtf8(bytes) : fromAnsi(bytes);
}

// Line ends of a file the program writes.
QByteArray utf16Lines(const QString &text)
{
    // Normalises every line end to CR LF in three passes. CR LF becomes LF first so it is not
    // doubled, then a lone CR becomes LF, then each LF becomes CR LF; "a\rb\r\nc" becomes
    // "a\r\nb\r\nc".
    QString crlf = text;
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(u'\r', u'\n')
        .replace(u'\n', QStringLiteral("\r\n"));
    // The FF FE mark, followed by the low byte and then the high byte of each unit, gives UTF-16
    // little-endian, the form ReadWordFileLines detects when reading.
    QByteArray bytes("\xff\xfe", 2);
    bytes.reserve(2 + crlf.size() * 2);
    for (const QChar c : std::as_const(crlf)) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

} // namespace

WordFileResult ReadWordFileLines(const QString &path, const std::function<bool(const QString &line)> &line,
                                 qsizetype maxLineLength)
{
    WordFileResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = GeneratorText::CannotReadFile.arg(PrintableText(path));
        return result;
    }
    // Reports the line that would have been read next, lines + 1, since lines counts only lines
    // already handed over.
    const auto tooLong = [&] {
        result.error = GeneratorText::LineTooLong.arg(result.lines + 1).arg(PrintableText(path)).arg(maxLineLength);
        return result;
    };
    constexpr qint64 kChunk = 1 << 16;
    // Three bytes cover both two-byte UTF-16 marks and the three-byte UTF-8 mark; a shorter file
    // simply gives a shorter head.
    QByteArray head = file.read(3);
    const auto byte = [&](int i) { return static_cast<unsigned char>(head.at(i)); };
    const bool le = head.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE;
    const bool be = head.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF;
    if (le || be) {
        QStringDecoder decoder(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        // The byte after a UTF-16 mark goes to the decoder, which keeps an odd byte or half a
        // surrogate pair until the next chunk completes it, so units split across chunks decode
        // correctly.
        QString pending = decoder.decode(QByteArrayView(head).sliced(2));
        for (;;) {
            qsizetype start = 0;
            // Hands over each complete line in pending, dropping a CR before the LF; start ends
            // just past the last LF found.
            for (qsizetype nl; (nl = pending.indexOf(u'\n', start)) >= 0; start = nl + 1) {
                QString l = pending.sliced(start, nl - start);
                if (l.endsWith(u'\r'))
                    l.chop(1);
                if (l.size() > maxLineLength)
                    return tooLong();
                ++result.lines;
                if (!line(l))
                    return result;
            }
            // Only the unfinished last line remains. Allowing one more than maxLineLength leaves
            // room for a CR that may still be followed by an LF.
            pending.remove(0, start);
            if (pending.size() > maxLineLength + 1)
                return tooLong();
            const QByteArray chunk = file.read(kChunk);
            if (chunk.isEmpty())
                break;
            pending += decoder.decode(chunk);
        }
        // read returns an empty chunk both at end of file and on failure, so the error state tells
        // the two apart.
        if (file.error() != QFileDevice::NoError) {
            result.error = GeneratorText::CannotReadFile.arg(PrintableText(path));
            return result;
        }
        // The last line may lack a line end. An empty remainder adds no line, so a file ending in
        // a newline gets no extra empty line.
        if (pending.endsWith(u'\r'))
            pending.chop(1);
        if (pending.size() > maxLineLength)
            return tooLong();
        if (!pending.isEmpty()) {
            ++result.lines;
            // The return value is not needed, as nothing is left to read.
            line(pending);
        }
        return result;
    }
    // Eight-bit text; a UTF-8 mark is dropped.
    if (head.size() == 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF)
        head.clear();
    QByteArray pending = head;
    // A UTF-16 unit takes at most three UTF-8 bytes. An unfinished line with more bytes than this,
    // which includes two for a line end, is therefore too long before decoding; maxLineLength 10
    // allows 32 bytes.
    const qsizetype maxBytes = maxLineLength * 3 + 2;
    for (;;) {
        qsizetype start = 0;
        for (qsizetype nl; (nl = pending.indexOf('\n', start)) >= 0; start = nl + 1) {
            QByteArray l = pending.sliced(start, nl - start);
            if (l.endsWith('\r'))
                l.chop(1);
            // Length is checked after decoding, in UTF-16 units, to match the UTF-16 branch.
            const QString text = decodeLine(l);
            if (text.size() > maxLineLength)
                return tooLong();
            ++result.lines;
            if (!line(text))
                return result;
        }
        pending.remove(0, start);
        if (pending.size() > maxBytes)
            return tooLong();
        const QByteArray chunk = file.read(kChunk);
        if (chunk.isEmpty())
            break;
        pending += chunk;
    }
    if (file.error() != QFileDevice::NoError) {
        result.error = GeneratorText::CannotReadFile.arg(PrintableText(path));
        return result;
    }
    if (pending.endsWith('\r'))
        pending.chop(1);
    if (!pending.isEmpty()) {
        const QString text = decodeLine(pending);
        if (text.size() > maxLineLength)
            return tooLong();
        ++result.lines;
        line(text);
    }
    return result;
}

// Memory for the words is estimated, not measured: two bytes per UTF-16 unit plus 32 per word, so
// a three-letter word counts 38. Once the estimate passes maxBytes, reading stops and the whole
// result is dropped rather than cut short.
QStringList ReadComboWordFile(const QString &path, QString &error, qint64 maxBytes)
{
    QStringList words;
    qint64 held = 0;
    bool full = false;
    const WordFileResult r = ReadWordFileLines(path, [&](const QString &l) {
        for (QString &w : GetListWords(l)) {
            held += static_cast<qint64>(w.size()) * 2 + 32;
            if (held > maxBytes) {
                full = true;
                return false;
            }
            words.append(std::move(w));
        }
        return true;
    });
    // A read error takes precedence over the size limit; either way words comes back empty.
    if (!r.error.isEmpty()) {
        error = r.error;
        return {};
    }
    if (full) {
        error =
            GeneratorText::FileTooLarge.arg(PrintableText(path), QLocale(QLocale::English).formattedDataSize(maxBytes));
        return {};
    }
    return words;
}

// Each list is one space-separated literal split on single spaces, so adjacent literal pieces must
// meet at a space or two words would fuse.
QStringList DefaultKeywordList(int list)
{
    switch (list) {
    case 1:
        return QStringLiteral("active coaching current fab faculty free good grade great industri instant linux micro "
                              "new open pico popular radio share teaching tele top trans valve virtual windows")
            .split(u' ');
    case 2:
        return QStringLiteral("comp hosting law layout legal micro net patent planet portal prime radio science sec "
                              "sentinel soft software tech time tm trademark tv unix web")
            .split(u' ');
    case 3:
        return QStringLiteral(
                   "account agency agents alert art base bay bazaar biz bounds business campus center centre chat "
                   "class "
                   "clicks co coach com comm connect connection cube daily data design designer designs desk desktop "
                   "dir directory drive expert experts express faculty find finder focus folder folio foundation "
                   "galaxy globe grade guide guru home instant institute inter international kit lab laboratory lib "
                   "library line link links lite lock maker mall mart media monitor net network news nexus nic ology "
                   "onic onics online ony org ow pad page pages paper park phone planet plaza point port portal "
                   "portfolio press pro project vorl quest reader report reporter research response ring room scape "
                   "scope secure shop site soft software sone source space spot spots step stor street studio style "
                   "styles systems talk teacher tech technology tek templates tex times tips tools trek tron tronics "
                   "varsity vision ware way web wide wise wizard wizards works workz world zine zone")
            .split(u' ');
    default:
        return {};
    }
}

QString KeywordListPath(int list)
{
    // The file lives in the kCompanyKey folder under configRoot() and is named by list number;
    // list 2 gives WordList/w-2.txt there.
    return QDir(configRoot()).filePath(QLatin1String(kCompanyKey) + QStringLiteral("/WordList/w-%1.txt").arg(list));
}

QString LoadKeywordList(int list)
{
    // A missing file is not an error and gives the same empty result as a failed read.
    const QString path = KeywordListPath(list);
    if (!QFile::exists(path))
        return {};
    QStringList lines;
    const WordFileResult r = ReadWordFileLines(path, [&](const QString &l) {
        lines << l;
        return true;
    });
    // Lines are joined with LF whatever line ends the file had; SaveKeywordList turns them back
    // into CR LF.
    return r.error.isEmpty() ? lines.join(u'\n') : QString();
}

bool SaveKeywordList(int list, const QString &text)
{
    const QString path = KeywordListPath(list);
    // mkpath also succeeds when the folder already exists, so only a failure to create it stops
    // the save.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return WriteFileAtomically(path, utf16Lines(text));
}

TemplateExport ExportTemplateToFile(QStringView pattern, const QStringList &tlds, const QString &path,
                                    const GeneratorControl &control)
{
    TemplateExport result;
    // Written beside the old file and renamed over it only when whole and on the disk.
    FileSet set;
    QIODevice *device = set.add(path);
    if (!device) {
        result.error = GeneratorText::CannotWriteFile.arg(PrintableText(path), set.errorString());
        return result;
    }
    QIODevice &file = *device;
    // The UTF-16 little-endian byte-order mark goes first, before any name.
    file.write("\xff\xfe", 2);
    // The crossed names are ASCII (the export cleans them): each byte becomes one UTF-16 unit.
    QByteArray wide;
    const StreamResult r =
        ExpandTemplateWithTlds(pattern, tlds, BlockSink([&](const char *d, qsizetype n) {
                                   // Each input byte yields two output bytes, or four for an LF
                                   // that gains a CR, so n * 4 bytes is always enough.
                                   wide.resize(n * 4);
                                   char *w = wide.data();
                                   for (qsizetype i = 0; i < n; ++i) {
                                       if (d[i] == '\n') {
                                           *w++ = '\r';
                                           *w++ = 0;
                                       }
                                       *w++ = d[i];
                                       *w++ = 0;
                                   }
                                   // A short write returns false, which stops the expansion and is
                                   // later reported as a write error instead of a commit.
                                   return file.write(wide.constData(), w - wide.constData()) == w - wide.constData();
                               }),
                               control);
    // names counts what was generated even when the run is then aborted or fails.
    result.names = r.names;
    if (r.stopped && control.aborted()) {
        result.aborted = true; // the old file stays; the new one is discarded
        return result;
    }
    // Stopped without an abort means the sink refused a write. Otherwise the commit itself can
    // still fail, and both cases report through the set's error string.
    if (r.stopped || !set.commit())
        result.error = GeneratorText::CannotWriteFile.arg(PrintableText(path), set.errorString());
    return result;
}

} // namespace quintor
