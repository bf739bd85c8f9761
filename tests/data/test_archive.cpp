/*
 * Tests the archive layer by checking hand-built bytes against the reader, then checking that the
 * writer produces the same bytes. Every fixture is built with ArchiveBytes, which spells the
 * encoding out independently of ArchiveWriter. Rows marked canonical must come out of the writer
 * byte for byte. The other forms must only be read correctly, then written and read back again.
 * MemoryArchive wraps a byte array for reading, and writtenBy captures everything a writer
 * produced after its flush. TestArchive covers counts, strings, string lists, object tags and
 * device errors. TestArchiveCells covers every cell kind inside a one-row table.
 */
#include "archive_bytes.h"
#include "data/archive.h"
#include "data/generic_table.h"
#include "fault_fixtures.h"
#include "temp_roots.h"
#include "test_main.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <cstring>
#include <limits>

using namespace quintor;
using test::ArchiveBytes;
using test::FailingDevice;
using test::MemoryArchive;
using test::writtenBy;

namespace {

// Class names spelt exactly as they appear in the archive's class descriptions, so the same bytes
// serve both the reader's expected name and the fixtures.
const QByteArray kRowClass = QByteArrayLiteral("CGenericDataRow");
const QByteArray kCellClass = QByteArrayLiteral("CGenericData");

// length code units cycling through ASCII, Latin-1, Greek, CJK and a surrogate pair.
QString sampleText(int length)
{
    // Seven code units: a, Z, é, Ω, 中 and one surrogate pair. A length that is not a multiple of 7
    // may therefore stop between the pair's two halves; for example, 6 gives the whole pool minus
    // its last unit.
    static const QString pool = QStringLiteral("aZ\u00e9\u03a9\u4e2d\U0001F600");
    QString s;
    // The loop can overshoot by up to one whole pool before truncate trims it, so that much extra
    // is reserved.
    s.reserve(length + pool.size());
    while (s.size() < length)
        s += pool;
    s.truncate(length);
    return s;
}

// Copies the float's bytes in host order; these match the archive's little-endian payload only on
// a little-endian host.
QByteArray floatBytes(float v)
{
    return QByteArray(reinterpret_cast<const char *>(&v), sizeof v);
}

QByteArray doubleBytes(double v)
{
    return QByteArray(reinterpret_cast<const char *>(&v), sizeof v);
}

// The three bytes FF FE FF that open every wide string, before its length.
QByteArray wideMark()
{
    return ArchiveBytes().byte(0xFF).word(0xFFFE);
}

// A device that hands out its bytes until failAt and then reports a read error.

} // namespace

// Checks the archive's primitive encodings (counts, strings, string lists and object tags) and how
// reading and writing fail.
class TestArchive : public QObject
{
    Q_OBJECT

private slots:
    // A count is a WORD below 0xFFFF; otherwise it is the WORD 0xFFFF followed by a DWORD. Writing
    // 0xFFFF itself must therefore take 6 bytes.
    void countForms_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<uint>("value");
        QTest::addColumn<bool>("canonical");
        QTest::newRow("zero") << ArchiveBytes().word(0).bytes() << 0u << true;
        QTest::newRow("largest word") << ArchiveBytes().word(0xFFFE).bytes() << 0xFFFEu << true;
        QTest::newRow("0xFFFF takes the long form")
            << ArchiveBytes().word(0xFFFF).dword(0xFFFF).bytes() << 0xFFFFu << true;
        QTest::newRow("beyond a word") << ArchiveBytes().word(0xFFFF).dword(0x10000).bytes() << 0x10000u << true;
        QTest::newRow("largest dword") << ArchiveBytes().word(0xFFFF).dword(0xFFFFFFFF).bytes() << 0xFFFFFFFFu << true;
        // A long form the writer would never choose: it is accepted on reading, but with canonical
        // false it is not compared with the writer's output.
        QTest::newRow("small value in the long form") << ArchiveBytes().word(0xFFFF).dword(5).bytes() << 5u << false;
    }
    void countForms()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(uint, value);
        QFETCH(bool, canonical);
        MemoryArchive a(bytes);
        quint32 n = 0;
        QVERIFY(a->readCount(n));
        QCOMPARE(n, value);
        // atEnd shows the reader took exactly the count's bytes, whether it was the 2-byte or the
        // 6-byte form.
        QVERIFY(a->atEnd());
        QVERIFY(!a->failed());
        if (canonical)
            QCOMPARE(writtenBy([&](ArchiveWriter &w) { w.writeCount(value); }), bytes);
        // Every proper prefix must fail. For the 6-byte form that means cuts at 0 to 5, including
        // the cut after the 0xFFFF escape word.
        for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
            MemoryArchive partial(bytes.left(cut));
            QVERIFY2(!partial->readCount(n), qPrintable(QStringLiteral("cut at %1").arg(cut)));
            QVERIFY(partial->failed());
        }
    }

    // Wide strings are the mark FF FE FF followed by a length. The length is a byte below 0xFF;
    // else 0xFF then a WORD below 0xFFFE; else 0xFFFF then a DWORD; and a DWORD of 0xFFFFFFFF
    // escapes to a QWORD. The 8-bit form has no mark and starts straight at the length.
    void stringForms_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("canonical");

        // FF FE FF plus a zero length byte: the empty string is the shortest wide string the
        // writer emits.
        QTest::newRow("empty is four bytes") << QByteArray("\xff\xfe\xff\x00", 4) << QString() << true;
        QTest::newRow("wide short") << (wideMark() + ArchiveBytes().byte(2).units(u"h\u00e9").bytes())
                                    << QStringLiteral("h\u00e9") << true;
        // The length counts UTF-16 code units, so one emoji adds 2 and "a😀b" has length 4.
        QTest::newRow("wide with a surrogate pair")
            << (wideMark() + ArchiveBytes().byte(4).units(u"a\U0001F600b").bytes()) << QStringLiteral("a\U0001F600b")
            << true;
        // 254 is the largest length that fits the byte form, since 0xFF is the escape to a WORD.
        QTest::newRow("wide 254 units, byte length")
            << (wideMark() + ArchiveBytes().byte(0xFE).units(sampleText(254)).bytes()) << sampleText(254) << true;
        QTest::newRow("wide 255 units, word length")
            << (wideMark() + ArchiveBytes().byte(0xFF).word(255).units(sampleText(255)).bytes()) << sampleText(255)
            << true;
        QTest::newRow("wide 300 units, word length")
            << (wideMark() + ArchiveBytes().byte(0xFF).word(300).units(sampleText(300)).bytes()) << sampleText(300)
            << true;
        // 0xFFFD is the largest WORD length, because 0xFFFE and 0xFFFF are escape values. So
        // 0xFFFE units need the DWORD form.
        QTest::newRow("wide 0xFFFD units, word length")
            << (wideMark() + ArchiveBytes().byte(0xFF).word(0xFFFD).units(sampleText(0xFFFD)).bytes())
            << sampleText(0xFFFD) << true;
        QTest::newRow("wide 0xFFFE units, dword length")
            << (wideMark() + ArchiveBytes().byte(0xFF).word(0xFFFF).dword(0xFFFE).units(sampleText(0xFFFE)).bytes())
            << sampleText(0xFFFE) << true;
        QTest::newRow("wide short text in the dword form")
            << (wideMark() + ArchiveBytes().byte(0xFF).word(0xFFFF).dword(3).units(u"abc").bytes())
            << QStringLiteral("abc") << false;
        QTest::newRow("wide 64-bit length")
            << (wideMark() + ArchiveBytes().byte(0xFF).word(0xFFFF).dword(0xFFFFFFFF).qword(3).units(u"abc").bytes())
            << QStringLiteral("abc") << false;

        // All 8-bit rows are non-canonical because the writer always uses the wide form. They are
        // still written and re-read to check the text survives.
        QTest::newRow("8-bit empty") << QByteArray(1, '\0') << QString() << false;
        QTest::newRow("8-bit ascii") << QByteArray("\x03"
                                                   "abc")
                                     << QStringLiteral("abc") << false;
        // The bytes are decoded as windows-1252, so 0x80 becomes the euro sign and 0x9F becomes Ÿ,
        // not Latin-1 control codes.
        QTest::newRow("8-bit from windows-1252")
            << QByteArray("\x05\x80\xe9\x93\x94\x9f") << QStringLiteral("\u20ac\u00e9\u201c\u201d\u0178") << false;
        QTest::newRow("8-bit with a word length")
            << ArchiveBytes().byte(0xFF).word(4).raw("wxyz").bytes() << QStringLiteral("wxyz") << false;
        QTest::newRow("8-bit with a dword length")
            << ArchiveBytes().byte(0xFF).word(0xFFFF).dword(2).raw("hi").bytes() << QStringLiteral("hi") << false;
        QTest::newRow("8-bit with a 64-bit length")
            << ArchiveBytes().byte(0xFF).word(0xFFFF).dword(0xFFFFFFFF).qword(2).raw("ok").bytes()
            << QStringLiteral("ok") << false;
    }
    void stringForms()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(bool, canonical);
        MemoryArchive a(bytes);
        // Starting from non-empty text shows that a successful read replaces the string, even when
        // the stored string is empty.
        QString s = QStringLiteral("stale");
        QVERIFY(a->readString(s));
        QCOMPARE(s, text);
        QVERIFY(a->atEnd());
        QVERIFY(!a->failed());

        // The writer's own output is re-read for every row, canonical or not, so each case also
        // proves a round trip.
        const QByteArray written = writtenBy([&](ArchiveWriter &w) { w.writeString(text); });
        if (canonical)
            QCOMPARE(written, bytes);
        MemoryArchive again(written);
        QVERIFY(again->readString(s));
        QCOMPARE(s, text);
    }

    // Each row stops before the declared bytes are all present, or declares a length the reader
    // refuses. Reading must fail with an error text.
    void refusedStrings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("cut after the first byte") << QByteArray("\xff");
        QTest::newRow("cut in the mark") << QByteArray("\xff\xfe");
        QTest::newRow("cut before the length") << wideMark();
        QTest::newRow("cut in the word length") << (wideMark() + QByteArray("\xff\x2c"));
        QTest::newRow("cut in the dword length")
            << (wideMark() + ArchiveBytes().byte(0xFF).word(0xFFFF).word(3).bytes());
        QTest::newRow("fewer units than the length") << (wideMark() + ArchiveBytes().byte(3).units(u"ab").bytes());
        // The length says one unit (2 bytes), but only one byte follows.
        QTest::newRow("half a unit") << (wideMark() + QByteArray("\x01"
                                                                 "a"));
        QTest::newRow("8-bit text cut") << QByteArray("\x05"
                                                      "ab");
        // The declared length is far larger than the bytes left, and the read must fail rather
        // than accept the shortfall.
        QTest::newRow("huge wide length in a tiny file")
            << (wideMark() + ArchiveBytes().byte(0xFF).word(0xFFFF).dword(0x7FFFFFFF).units(u"a").bytes());
        QTest::newRow("huge 8-bit length in a tiny file")
            << ArchiveBytes().byte(0xFF).word(0xFFFF).dword(0xFFFFFFFE).raw("x").bytes();
        // A QWORD length of 0x80000000 exceeds 31 bits and is refused, as is the all-ones QWORD
        // below.
        QTest::newRow("64-bit length beyond 31 bits")
            << (wideMark() +
                ArchiveBytes().byte(0xFF).word(0xFFFF).dword(0xFFFFFFFF).qword(0x80000000).units(u"a").bytes());
        QTest::newRow("negative 64-bit length")
            << (wideMark() + ArchiveBytes().byte(0xFF).word(0xFFFF).dword(0xFFFFFFFF).qword(~0ull).units(u"a").bytes());
    }
    void refusedStrings()
    {
        QFETCH(QByteArray, bytes);
        MemoryArchive a(bytes);
        QString s;
        QVERIFY(!a->readString(s));
        QVERIFY(a->failed());
        QVERIFY(!a->errorString().isEmpty());
    }

    // A string list stores its count as a plain DWORD, not the WORD-or-escape count form, followed
    // by each string in either string form.
    void stringListRecord()
    {
        // The three entries use the 8-bit form, the wide form and the 4-byte empty wide form, so
        // one list mixes both encodings.
        const QByteArray stored = ArchiveBytes()
                                      .dword(3)
                                      .narrowString("abc")
                                      .raw(wideMark())
                                      .byte(1)
                                      .units(u"\u00df")
                                      .raw(QByteArray("\xff\xfe\xff\x00", 4))
                                      .bytes();
        MemoryArchive a(stored);
        QStringList list{QStringLiteral("old")};
        QVERIFY(a->readStringList(list));
        QCOMPARE(list, (QStringList{QStringLiteral("abc"), QStringLiteral("\u00df"), QString()}));
        QVERIFY(a->atEnd());

        // Written back, every entry takes the wide form; "abc" becomes mark, length 3 and six
        // bytes of units.
        const QByteArray expected = ArchiveBytes()
                                        .dword(3)
                                        .raw(wideMark())
                                        .byte(3)
                                        .units(u"abc")
                                        .raw(wideMark())
                                        .byte(1)
                                        .units(u"\u00df")
                                        .raw(QByteArray("\xff\xfe\xff\x00", 4))
                                        .bytes();
        QCOMPARE(writtenBy([&](ArchiveWriter &w) { w.writeStringList(list); }), expected);
    }

    // "kept" is what the list holds after a failed read: the entries read before the failure, and
    // never the original "old".
    void stringListReadFailures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("kept");
        // Only three of the four DWORD count bytes are present, so nothing is read and the list
        // ends up empty.
        QTest::newRow("count cut") << QByteArray("\x02\x00\x00", 3) << QStringList();
        QTest::newRow("second string cut")
            << ArchiveBytes().dword(2).narrowString("abc").raw(wideMark()).byte(5).units(u"x").bytes()
            << QStringList{QStringLiteral("abc")};
        // The count says 10, but only two strings follow. Both are kept and the read still fails
        // when the third string is missing.
        QTest::newRow("count beyond the bytes left keeps the strings there")
            << ArchiveBytes().dword(10).narrowString("a").narrowString("b").bytes()
            << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("huge count and no strings") << ArchiveBytes().dword(0xFFFFFFFF).bytes() << QStringList();
    }
    void stringListReadFailures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, kept);
        MemoryArchive a(bytes);
        QStringList list{QStringLiteral("old")};
        QVERIFY(!a->readStringList(list));
        QVERIFY(a->failed());
        QCOMPARE(list, kept);
    }

    // The file helpers must write the same bytes as writeStringList, leave no other file behind,
    // and report failures through their error text.
    void stringListFiles()
    {
        test::TempRoots roots;
        QVERIFY(roots.isValid());
        const QDir dir(roots.dataRoot());
        const QString path = dir.filePath(QStringLiteral("siteips.bin"));
        const QStringList list{QStringLiteral("192.0.2.1"), QStringLiteral("\u0100B"), QString()};

        QString error;
        QVERIFY2(WriteStringListFile(path, list, &error), qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray expected = ArchiveBytes()
                                        .dword(3)
                                        .raw(wideMark())
                                        .byte(9)
                                        .units(u"192.0.2.1")
                                        .raw(wideMark())
                                        .byte(2)
                                        .units(u"\u0100B")
                                        .raw(QByteArray("\xff\xfe\xff\x00", 4))
                                        .bytes();
        QCOMPARE(f.readAll(), expected);
        f.close();
        // Exactly one file in the folder shows that writing left nothing else, such as a side
        // file, next to the target.
        QCOMPARE(dir.entryList(QDir::Files), QStringList{QStringLiteral("siteips.bin")});

        QStringList read{QStringLiteral("old")};
        QVERIFY(ReadStringListFile(path, read, &error));
        QCOMPARE(read, list);

        // A cut file keeps what is there and names the file in its error.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The last entry is the 4-byte empty string. Cutting 3 bytes leaves only its first FF, so
        // the first two entries read and the third fails.
        f.write(expected.left(expected.size() - 3));
        f.close();
        error.clear();
        QVERIFY(!ReadStringListFile(path, read, &error));
        QCOMPARE(read, list.mid(0, 2));
        QVERIFY(error.contains(QStringLiteral("siteips.bin")));

        read = QStringList{QStringLiteral("old")};
        error.clear();
        // Reading a file that does not exist empties the list rather than keeping "old".
        QVERIFY(!ReadStringListFile(dir.filePath(QStringLiteral("missing.bin")), read, &error));
        QVERIFY(read.isEmpty());
        QVERIFY(!error.isEmpty());

        error.clear();
        // The parent folder does not exist, so the write must fail and fill in the error text.
        QVERIFY(!WriteStringListFile(dir.filePath(QStringLiteral("no such folder/tagged.bin")), list, &error));
        QVERIFY(!error.isEmpty());
    }

    // One heading, three declared rows. The first row defines the row class (1, object 2) and the
    // cell class (3, object 4). The later rows start with the 2-byte reference 0x8001, so the
    // failure at firstRowEnd + 3 falls inside the second row's DWORD cell count.
    void readerStopsAtADeviceError()
    {
        ArchiveBytes b;
        b.headings({QStringLiteral("Domain")}).dword(3);
        b.rowTag().dword(1).textCell(u"a.com");
        const qsizetype firstRowEnd = b.size();
        b.rowTag().dword(1).textCell(u"b.com");
        b.rowTag().dword(1).textCell(u"c.com");
        FailingDevice device(b, firstRowEnd + 3);
        ArchiveReader reader(&device);
        CGenericTableData t;
        QStringList errors;
        QVERIFY(!t.LoadTable(reader, errors));
        QVERIFY(!errors.isEmpty());
        // A device error is told apart from a file that ends early.
        QVERIFY(reader.ioFailed());
        // The device failure must show up in the table's error list under the standard I/O error
        // text, not only through ioFailed.
        QVERIFY2(errors.join(QLatin1Char(' ')).contains(QStringLiteral("Input/output error")), qPrintable(errors.join(QLatin1Char(' '))));
        QVERIFY(t.GetSize() >= 1);
        QCOMPARE(t.GetText(0, u"Domain"), QStringLiteral("a.com"));
    }

    // Two rows are declared but only one is stored. Running out of bytes fails the load without
    // counting as a device error.
    void truncatedFileIsNoDeviceError()
    {
        ArchiveBytes b;
        b.headings({QStringLiteral("Domain")}).dword(2);
        b.rowTag().dword(1).textCell(u"a.com");
        MemoryArchive ar(b.bytes());
        CGenericTableData t;
        QStringList errors;
        QVERIFY(!t.LoadTable(ar.reader(), errors));
        QVERIFY(!errors.isEmpty());
        QVERIFY(!ar->ioFailed());
    }

    // A QBuffer opened read-only refuses writes. A small write sits in the writer's buffer, so the
    // refusal shows up at flush.
    void writerReportsADeviceThatRefusesBytes()
    {
        QByteArray target;
        QBuffer readOnly(&target);
        readOnly.open(QIODevice::ReadOnly);
        ArchiveWriter w(&readOnly);
        w.writeString(u"abc");
        QVERIFY(!w.flush());
        QVERIFY(w.failed());

        // A write larger than the writer's buffer goes straight to the device.
        QBuffer alsoReadOnly(&target);
        alsoReadOnly.open(QIODevice::ReadOnly);
        ArchiveWriter big(&alsoReadOnly);
        // 3 << 20 is 3,145,728 bytes. The device may refuse it during writeBytes or at flush, so
        // either is accepted.
        const QByteArray block(3 << 20, 'x');
        big.writeBytes(block.constData(), block.size());
        QVERIFY(big.failed() || !big.flush());
    }

    void textsLongerThanTheBuffers()
    {
        // Several megabytes per cell, so that reading and writing cross their chunk sizes.
        CPivotedTableData t;
        // 0x90000 is 589,824 units and 1,500,000 units is 3,000,000 bytes. The heading of 0x12345
        // (74,565) units is above 0xFFFD, so its name needs the DWORD length form.
        t.SetPivotText(sampleText(0x90000));
        t.SetString(0, QStringLiteral("Notes"), sampleText(1500000));
        t.SetString(0, sampleText(0x12345), QStringLiteral("short"));
        t.SetString(1, QStringLiteral("Notes"), sampleText(700001));
        const QByteArray bytes = writtenBy([&](ArchiveWriter &w) { t.StorePivoted(w); });
        MemoryArchive a(bytes);
        CPivotedTableData back;
        QStringList errors;
        QVERIFY2(back.LoadPivoted(a.reader(), errors), qPrintable(errors.join(u'\n')));
        QVERIFY(a->atEnd());
        QCOMPARE(back.GetPivotText(), t.GetPivotText());
        QCOMPARE(back.headings().names(), t.headings().names());
        QCOMPARE(back.GetText(0, u"Notes"), sampleText(1500000));
        QCOMPARE(back.GetText(0, sampleText(0x12345)), QStringLiteral("short"));
        QCOMPARE(back.GetText(1, u"Notes"), sampleText(700001));
    }

    // Class descriptions and objects share one running index. A reference names the class index,
    // with 0x8000 set in a WORD, or through the escape WORD 0x7FFF followed by a DWORD with
    // 0x80000000 set.
    void classAndObjectIndicesAreCountedTogether()
    {
        // Row class 1, row 2, cell class 3, cell 4, then references by class index.
        const QByteArray bytes = ArchiveBytes()
                                     .newClass(kRowClass)
                                     .newClass(kCellClass)
                                     .classRef(3)
                                     .classRef(1)
                                     .word(0x7FFF)
                                     .dword(0x80000003)
                                     .nullObject()
                                     .bytes();
        MemoryArchive a(bytes);
        // In order: a new row class, a new cell class, 0x8003 (cell), 0x8001 (row), then the
        // escape form naming class 3 (cell) again.
        for (const QByteArray &expected : {kRowClass, kCellClass, kCellClass, kRowClass, kCellClass})
            QCOMPARE(a->readObjectTag(expected.constData()), ArchiveReader::Tag::Object);
        // A WORD of 0 is the null object, read as Tag::Null whatever class is expected.
        QCOMPARE(a->readObjectTag(kRowClass.constData()), ArchiveReader::Tag::Null);
        QVERIFY(!a->failed());
        QVERIFY(a->atEnd());
    }

    // The schema value is not checked, and 63 characters is the longest class name accepted; 64 is
    // refused in refusedObjectTags.
    void acceptsAnySchemaAndClassNamesUpToSixtyThreeCharacters()
    {
        const QByteArray name(63, 'C');
        MemoryArchive a(ArchiveBytes().newClass(name, 0x1234).classRef(1));
        QCOMPARE(a->readObjectTag(name.constData()), ArchiveReader::Tag::Object);
        QCOMPARE(a->readObjectTag(name.constData()), ArchiveReader::Tag::Object);
        QVERIFY(!a->failed());
    }

    // With the prefix, class 1 is CGenericData and index 2 is its first object. Each tag must then
    // fail as a reference to the wrong thing, a malformed name or a cut.
    void refusedObjectTags_data()
    {
        QTest::addColumn<QByteArray>("prefix"); // tags of cells read before
        QTest::addColumn<QByteArray>("tag");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray cellClass = ArchiveBytes().newClass(kCellClass); // class 1, object 2
        // A WORD without 0x8000 and not 0 or 0xFFFF names an object index; reading it fails here.
        QTest::newRow("reference to an earlier object") << cellClass << ArchiveBytes().word(2).bytes() << kCellClass;
        // 0x8002 asks for class 2, but index 2 is the prefix's object, not a class.
        QTest::newRow("class reference to an object index")
            << cellClass << ArchiveBytes().classRef(2).bytes() << kCellClass;
        QTest::newRow("unknown class index") << QByteArray() << ArchiveBytes().classRef(1).bytes() << kCellClass;
        QTest::newRow("escape without the class bit")
            << cellClass << ArchiveBytes().word(0x7FFF).dword(1).bytes() << kCellClass;
        QTest::newRow("escape to an unknown class")
            << cellClass << ArchiveBytes().word(0x7FFF).dword(0x80001234).bytes() << kCellClass;
        QTest::newRow("new class of another name")
            << QByteArray() << ArchiveBytes().newClass(kRowClass).bytes() << kCellClass;
        QTest::newRow("reference to another class") << cellClass << ArchiveBytes().classRef(1).bytes() << kRowClass;
        QTest::newRow("class name of length 0") << QByteArray() << ArchiveBytes().newClass("").bytes() << QByteArray();
        QTest::newRow("class name of length 64")
            << QByteArray() << ArchiveBytes().newClass(QByteArray(64, 'C')).bytes() << QByteArray(64, 'C');
        // Twelve bytes are the 6-byte header (escape, schema, length) plus half of the
        // 12-character name.
        QTest::newRow("class name cut") << QByteArray() << ArchiveBytes().newClass(kCellClass).bytes().left(12)
                                        << kCellClass;
        // After the escape WORD 0x7FFF only two of the DWORD's four bytes follow.
        QTest::newRow("escape cut") << cellClass << ArchiveBytes().word(0x7FFF).word(1).bytes() << kCellClass;
        QTest::newRow("tag cut") << QByteArray() << QByteArray("\xff") << kCellClass;
    }
    void refusedObjectTags()
    {
        QFETCH(QByteArray, prefix);
        QFETCH(QByteArray, tag);
        QFETCH(QByteArray, expected);
        // The prefix tag is read first so that its class and object indices exist before the tag
        // under test.
        MemoryArchive a(prefix + tag);
        if (!prefix.isEmpty())
            QCOMPARE(a->readObjectTag(kCellClass.constData()), ArchiveReader::Tag::Object);
        QCOMPARE(a->readObjectTag(expected.constData()), ArchiveReader::Tag::Failed);
        QVERIFY(a->failed());
        QVERIFY(!a->errorString().isEmpty());
    }

    // Each new class is 0xFFFF, schema 1, a WORD name length and the name. The later tags are
    // 0x8003 (cell class 3), 0x8001 (row class 1) and the null WORD 0. That makes 6 + 15 + 6 + 12
    // + 6 = 45 bytes.
    void writerTagsFollowTheEncoding()
    {
        const QByteArray written = writtenBy([](ArchiveWriter &w) {
            w.writeObjectTag("CGenericDataRow");
            w.writeObjectTag("CGenericData");
            w.writeObjectTag("CGenericData");
            w.writeObjectTag("CGenericDataRow");
            w.writeNullObject();
        });
        const QByteArray expected = QByteArray("\xff\xff\x01\x00\x0f\x00"
                                               "CGenericDataRow"
                                               "\xff\xff\x01\x00\x0c\x00"
                                               "CGenericData"
                                               "\x03\x80"
                                               "\x01\x80"
                                               "\x00\x00",
                                               6 + 15 + 6 + 12 + 6);
        QCOMPARE(written, expected);
    }

    void classNamesAreComparedByTheirText()
    {
        // A caller may build the name in a buffer of its own and reuse it for the next class.
        char name[] = "CA";
        // The buffer is changed between calls, so the writer has to compare the name's characters.
        // CA gets class 1 and object 2, CB gets class 3, and the final CA is a reference to 1.
        const QByteArray written = writtenBy([&](ArchiveWriter &w) {
            w.writeObjectTag(name);
            name[1] = 'B';
            w.writeObjectTag(name);
            w.writeObjectTag("CA");
        });
        QCOMPARE(written, ArchiveBytes().newClass("CA").newClass("CB").classRef(1).bytes());
    }

    void farClassIndicesUseTheEscape()
    {
        // Class A takes 1 and its first object 2; 0x7FFA more objects of A bring the next
        // index to 0x7FFD, so B is class 0x7FFD (object 0x7FFE) and C class 0x7FFF, whose
        // reference no longer fits a WORD with the high bit.
        constexpr int kRefs = 0x7FFA;
        // 0x7FFA references at two bytes each, plus the three class descriptions and the long CC
        // reference, make a stream of about 64 KiB.
        const QByteArray written = writtenBy([](ArchiveWriter &w) {
            w.writeObjectTag("CA");
            for (int i = 0; i < kRefs; ++i)
                w.writeObjectTag("CA");
            w.writeObjectTag("CB");
            w.writeObjectTag("CC");
            w.writeObjectTag("CB");
            w.writeObjectTag("CC");
        });
        ArchiveBytes expected;
        expected.newClass("CA");
        for (int i = 0; i < kRefs; ++i)
            expected.word(0x8001);
        // The reference to CB is 0x8000 | 0x7FFD = 0xFFFD, which still fits a WORD. The reference
        // to CC, class 0x7FFF, needs the escape WORD 0x7FFF and the DWORD 0x80007FFF.
        expected.newClass("CB").newClass("CC").word(0xFFFD).word(0x7FFF).dword(0x80007FFF);
        QCOMPARE(written, expected.bytes());

        MemoryArchive a(written);
        QCOMPARE(a->readObjectTag("CA"), ArchiveReader::Tag::Object);
        for (int i = 0; i < kRefs; ++i) {
            // A plain check instead of QCOMPARE reports which of the 32,762 references was
            // refused, together with the reader's error.
            if (a->readObjectTag("CA") != ArchiveReader::Tag::Object)
                QFAIL(qPrintable(QStringLiteral("reference %1 refused: %2").arg(i).arg(a->errorString())));
        }
        for (const char *name : {"CB", "CC", "CB", "CC"})
            QCOMPARE(a->readObjectTag(name), ArchiveReader::Tag::Object);
        QVERIFY(a->atEnd());
    }
};

// Cells of every kind the archive can hold, read from hand-built bytes and written back.
class TestArchiveCells : public QObject
{
    Q_OBJECT

    static constexpr qint32 kSentinel = 0x12345678;

    // Headings V and S; one row whose cell V is the value under test and whose cell S is a
    // number that only reads right when the value before it took exactly its own bytes.
    static QByteArray oneCellTable(quint16 kind, const QByteArray &payload)
    {
        // Heading count 2 and the two wide names, then a DWORD row count of 1, the row tag, a
        // DWORD cell count of 2, the cell under test and the sentinel LONG cell. Its two classes
        // take indices 1 and 3.
        return ArchiveBytes()
            .headings({QStringLiteral("V"), QStringLiteral("S")})
            .dword(1)
            .rowTag()
            .dword(2)
            .cell(kind, payload)
            .longCell(kSentinel);
    }

private slots:
    void everyStorableKind_data()
    {
        QTest::addColumn<uint>("kind");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<double>("number"); // NaN: not a number kind
        QTest::addColumn<QString>("text");  // for text cells
        const double none = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("empty (0)") << 0u << QByteArray() << none << QString();
        QTest::newRow("null (1)") << 1u << QByteArray() << none << QString();
        QTest::newRow("16-bit (2)") << 2u << QByteArray("\xfe\xff") << -2.0 << QString();
        QTest::newRow("32-bit (3)") << 3u << ArchiveBytes().dword(0xFFFFFF85).bytes() << -123.0 << QString();
        QTest::newRow("single (4)") << 4u << floatBytes(1.5f) << 1.5 << QString();
        QTest::newRow("double (5)") << 5u << doubleBytes(-2.25) << -2.25 << QString();
        // -1.5 in ten-thousandths: the low DWORD first, then the high LONG.
        QTest::newRow("currency (6)") << 6u << ArchiveBytes().dword(0xFFFFC568).dword(0xFFFFFFFF).bytes() << -1.5
                                      << QString();
        QTest::newRow("date (7)") << 7u << doubleBytes(43831.5) << 43831.5 << QString();
        // The DWORD is a byte count, not units: h, é and the surrogate pair are 4 units, so 8
        // bytes.
        QTest::newRow("text (8)") << 8u << ArchiveBytes().dword(8).units(u"h\u00e9\U0001F600").bytes() << none
                                  << QStringLiteral("h\u00e9\U0001F600");
        QTest::newRow("empty text (8)") << 8u << ArchiveBytes().dword(0).bytes() << none << QString();
        QTest::newRow("error (10)") << 10u << ArchiveBytes().dword(0x80020004).bytes() << none << QString();
        // Kind 11 stores true as the 16-bit value 0xFFFF, which reads as -1.
        QTest::newRow("bool (11)") << 11u << QByteArray("\xff\xff") << -1.0 << QString();
        QTest::newRow("8-bit signed (16)") << 16u << QByteArray("\xff") << -1.0 << QString();
        QTest::newRow("byte (17)") << 17u << QByteArray("\xff") << 255.0 << QString();
        QTest::newRow("16-bit unsigned (18)") << 18u << QByteArray("\xfe\xff") << 65534.0 << QString();
        QTest::newRow("32-bit unsigned (19)") << 19u << QByteArray("\xff\xff\xff\xff") << 4294967295.0 << QString();
        // ~1 is 0xFFFFFFFFFFFFFFFE, which is -2 as a signed QWORD. 1 << 40 is 1,099,511,627,776.
        QTest::newRow("64-bit (20)") << 20u << ArchiveBytes().qword(~1ull).bytes() << -2.0 << QString();
        QTest::newRow("64-bit unsigned (21)")
            << 21u << ArchiveBytes().qword(1ull << 40).bytes() << 1099511627776.0 << QString();
        // The high bits 0x2000 and 0x4000 mark array and by-reference cells. These rows carry no
        // payload, so a sentinel that reads right shows the reader took none.
        QTest::newRow("array flag") << 0x2003u << QByteArray() << none << QString();
        QTest::newRow("by-reference flag") << 0x4008u << QByteArray() << none << QString();
        QTest::newRow("both flags") << 0x6011u << QByteArray() << none << QString();
    }
    void everyStorableKind()
    {
        QFETCH(uint, kind);
        QFETCH(QByteArray, payload);
        QFETCH(double, number);
        QFETCH(QString, text);
        const QByteArray stored = oneCellTable(static_cast<quint16>(kind), payload);
        MemoryArchive a(stored);
        CGenericTableData t;
        QStringList errors;
        QVERIFY2(t.LoadTable(a.reader(), errors), qPrintable(errors.join(u'\n')));
        QVERIFY(errors.isEmpty());
        QVERIFY(a->atEnd());
        QCOMPARE(t.GetSize(), 1);
        QCOMPARE(t.row(0).GetSize(), 2);

        // The kind is compared with its flag bits, so 0x6011 must come back as 0x6011, not as a
        // plain byte cell.
        const CGenericData v = t.GetValue(0, u"V");
        QCOMPARE(uint(v.kind()), kind);
        if (kind == CGenericData::VT_BSTR)
            QCOMPARE(v.string(), text);
        else if (!std::isnan(number))
            QCOMPARE(v.toDouble(), number);
        QCOMPARE(t.GetValue(0, u"S"), CGenericData::fromLong(kSentinel));

        // Storing the loaded table must reproduce the input exactly, including class tags, the
        // sentinel cell and any flag bits.
        QCOMPARE(writtenBy([&](ArchiveWriter &w) { t.StoreTable(w); }), stored);
    }

    // Kinds the cell reader does not accept, including 22 and a flagged kind 0x1003.
    void unknownKindsAreRefused_data()
    {
        QTest::addColumn<uint>("kind");
        for (uint kind : {9u, 12u, 13u, 14u, 15u, 22u, 36u, 0x1003u})
            QTest::newRow(qPrintable(QStringLiteral("kind %1").arg(kind))) << kind;
    }
    void unknownKindsAreRefused()
    {
        QFETCH(uint, kind);
        // The second row would hold b.com, but the load stops at the refused cell in the first row
        // and never reaches it.
        const QByteArray stored = ArchiveBytes()
                                      .headings({QStringLiteral("Domain"), QStringLiteral("V")})
                                      .dword(2)
                                      .rowTag()
                                      .dword(2)
                                      .textCell(u"a.com")
                                      .cell(static_cast<quint16>(kind), QByteArray(8, '\0'))
                                      .rowTag()
                                      .dword(1)
                                      .textCell(u"b.com");
        MemoryArchive a(stored);
        CGenericTableData t;
        QStringList errors;
        QVERIFY(!t.LoadTable(a.reader(), errors));
        QVERIFY(!errors.isEmpty());
        // The table keeps what was read before the refusal: one row holding only its Domain cell.
        QCOMPARE(t.GetSize(), 1);
        QCOMPARE(t.row(0).GetSize(), 1);
        QCOMPARE(t.GetText(0, u"Domain"), QStringLiteral("a.com"));
    }

    // Text cells store a byte count that may be odd: 5 is two units plus one stray byte.
    void oddTextByteCountKeepsLaterCellsInStep()
    {
        const QByteArray stored = ArchiveBytes()
                                      .headings({QStringLiteral("V"), QStringLiteral("S")})
                                      .dword(1)
                                      .rowTag()
                                      .dword(2)
                                      .cellTag()
                                      .word(8)
                                      .dword(5)
                                      .units(u"ab")
                                      .byte('X')
                                      .longCell(kSentinel);
        MemoryArchive a(stored);
        CGenericTableData t;
        QStringList errors;
        // The load succeeds with text "ab". The stray X is still taken, since otherwise the
        // sentinel cell would start one byte early and read wrong.
        QVERIFY(t.LoadTable(a.reader(), errors));
        QCOMPARE(t.GetText(0, u"V"), QStringLiteral("ab"));
        QCOMPARE(t.GetValue(0, u"S"), CGenericData::fromLong(kSentinel));
    }
};

QUINTOR_TEST(TestArchive)
QUINTOR_TEST(TestArchiveCells)

#include "test_archive.moc"
