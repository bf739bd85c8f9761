/*
 * Tests ImportLegacyFile against .zur files that are built byte by byte in memory. ZurBytes lays
 * down numbers, texts and class tags. writeRecord writes one domain record in field order and
 * returns the offsets of places to cut it, and zurFile puts a record count in front of the
 * records. Each test writes the bytes to one file in a temporary directory, imports them into a
 * CDomainManagerData and reads the table back through the cell, domains, sids and displayList
 * helpers. A RecordingPrompt, installed before each test and removed after it, collects every
 * message the import shows so that tests can count them.
 */
#include "test_main.h"

#include "data/domain_table.h"
#include "data/legacy_import.h"
#include "platform/prompt.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <array>
#include <cmath>
#include <limits>

using namespace quintor;

namespace {

// The bytes of a .zur file, laid down by the format's own rules: little-endian numbers,
// UTF-16 or 8-bit texts, class tags that describe a class once and refer to it by index
// later, one index per class description and per object.
class ZurBytes
{
public:
    // The bytes written so far. Tests read this directly, cut it short or append raw bytes to it
    // by hand.
    QByteArray data;

    // The offset of the next byte to be written; writeRecord stores it in Marks.
    int size() const { return static_cast<int>(data.size()); }

    // Two bytes, low byte first: 0x8003 is written as 03 80.
    void word(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        data.append(b, 2);
    }
    void dword(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        data.append(b, 4);
    }
    // A 32-bit status, then the day count as an 8-byte double, both little-endian. In these tests
    // only status 0 gives a date cell.
    void date(qint32 status, double days)
    {
        dword(static_cast<quint32>(status));
        char b[8];
        qToLittleEndian(days, b);
        data.append(b, 8);
    }
    // A three-byte marker, then the length in UTF-16 units, then each unit as a word. Lengths
    // below 255 take one byte; longer ones take the byte 0xFF and a 16-bit length. For example,
    // "alpha.com id" is the marker, 0x0C and 24 bytes, 28 bytes in all.
    void text(const QString &s)
    {
        data.append("\xFF\xFE\xFF", 3);
        const auto n = static_cast<quint32>(s.size());
        if (n < 0xFF) {
            data.append(static_cast<char>(n));
        } else {
            data.append('\xFF');
            word(static_cast<quint16>(n));
        }
        for (QChar c : s)
            word(c.unicode());
    }
    // No marker: one length byte, then the raw bytes, so an empty text is a single zero byte.
    void ansiText(const QByteArray &s)
    {
        data.append(static_cast<char>(s.size()));
        data.append(s);
    }
    // A new class writes 0xFFFF, the word 1, the name length and the name. The class takes the
    // current index and the object takes the next one. A known class writes 0x8000 ORed with its
    // index, and only the object takes an index. Example: the first "CDomainData" gets 1 and its
    // object 2; the next "CDomainData" is written as 0x8001 and its object gets 3.
    void tag(const QByteArray &className)
    {
        const auto it = m_classes.constFind(className);
        if (it == m_classes.constEnd()) {
            word(0xFFFF);
            word(1);
            word(static_cast<quint16>(className.size()));
            data.append(className);
            m_classes.insert(className, m_nextIndex++);
        } else {
            word(static_cast<quint16>(0x8000 | *it));
        }
        ++m_nextIndex;
    }
    // A single zero word. It advances no index, so later references keep pointing at the right
    // descriptions.
    void nullTag() { word(0); }

private:
    // One counter shared by class descriptions and objects, starting at 1.
    quint32 m_nextIndex = 1;
    // Each class name seen so far, mapped to the index of its description.
    QHash<QByteArray, quint32> m_classes;
};

// A date as it is written, status and day count unchecked, so tests can write impossible ones.
struct Date
{
    qint32 status;
    double days;
};

// Whole days from the fixed epoch in the code, plus a fraction of a day for the time: 0.75 is
// 18:00 and 0.5 is 12:00.
Date dayOf(int year, int month, int day, double timeOfDay = 0.0)
{
    return {0, static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(year, month, day))) + timeOfDay};
}

// Status 2 leaves the cell missing, as the "null status" row shows. Because it is the default for
// every date of Record, dates a test does not set add no date column.
const Date kNullDate{2, 0.0};

// One domain record's contents, plus switches that choose how writeRecord encodes it.
struct Record
{
    QString domain;
    bool ansiDomain = false; // the 8-bit text form
    QString id, ip, registrar, whoisServer, status, availability;
    Date created = kNullDate, registrarExpiry = kNullDate, lastUpdate = kNullDate, registryExpiry = kNullDate,
         lookedUp = kNullDate;
    // Name servers become NS1 to NS4, and notes become Notes-A to Notes-D.
    std::array<QString, 4> nameServers, notes;
    QString registrarWhois;
    std::array<QStringList, 4> contacts; // 11 texts each; an empty list is written as a null object
    QStringList categories;
    quint32 categoryCount = std::numeric_limits<quint32>::max(); // the max: the number of categories
    bool nestedInPlace = false; // contacts and categories as bare fields, without object tags
    bool ansiContacts = false;  // contact and category texts in the 8-bit form
};

// Eleven distinct texts, "<prefix> t1" to "<prefix> t11". The import takes text 2 of the first
// contact as Owner and text 11 of the others as the emails.
QStringList contactTexts(const QString &prefix)
{
    QStringList texts;
    for (int i = 1; i <= 11; ++i)
        texts << QStringLiteral("%1 t%2").arg(prefix).arg(i);
    return texts;
}

// Every field different, so that a value landing in the wrong column shows.
Record sampleRecord(const QString &domain)
{
    Record r;
    r.domain = domain;
    r.id = domain + QStringLiteral(" id");
    r.ip = domain + QStringLiteral(" ip");
    r.registrar = domain + QStringLiteral(" registrar");
    r.whoisServer = domain + QStringLiteral(" whois server");
    r.status = domain + QStringLiteral(" status");
    r.availability = domain + QStringLiteral(" availability");
    r.created = dayOf(2001, 2, 3);
    r.registrarExpiry = dayOf(2030, 4, 5);
    // The fractions 0.75 and 0.5 check that the time of day survives: 18:00 and 12:00.
    r.lastUpdate = dayOf(2020, 6, 7, 0.75);
    r.registryExpiry = dayOf(2031, 8, 9);
    r.lookedUp = dayOf(2024, 10, 11, 0.5);
    for (int i = 0; i < 4; ++i) {
        r.nameServers[static_cast<size_t>(i)] = QStringLiteral("ns%1.%2").arg(i + 1).arg(domain);
        r.notes[static_cast<size_t>(i)] = QStringLiteral("%1 note %2").arg(domain).arg(QChar(u'A' + i));
        r.contacts[static_cast<size_t>(i)] = contactTexts(QStringLiteral("%1 c%2").arg(domain).arg(i + 1));
    }
    // The CR LF inside shows that line breaks pass through unchanged.
    r.registrarWhois = domain + QStringLiteral(" raw whois\r\nline 2");
    // Two categories, so the count written is 2 unless categoryCount says otherwise.
    r.categories = {QStringLiteral("Parked Domains"), QStringLiteral("Keyword Domains")};
    return r;
}

// Offsets of the places a test cuts a record at.
struct Marks
{
    // Each mark is the offset where that item starts. cutInside cuts five bytes after it.
    int registrar = 0; // field 5
    int secondNs = 0;  // field 18
    int thirdContact = 0;
    int categories = 0;
};

// Writes the tag, the domain, ten more texts, six dates, four name servers, four notes, the raw
// whois, four filler words, four contacts and then the categories. Marks are offsets into all of
// z, so they include the count and any earlier records.
Marks writeRecord(ZurBytes &z, const Record &r, const QByteArray &className = "CDomainData")
{
    Marks m;
    z.tag(className);
    if (r.ansiDomain)
        z.ansiText(r.domain.toLatin1());
    else
        z.text(r.domain);
    z.text(r.id);
    z.text(r.ip);
    // "field 4", "field 9" and "field 10" fill slots that no expected heading covers. Their
    // distinct texts make a shifted field show.
    z.text(QStringLiteral("field 4"));
    m.registrar = z.size();
    z.text(r.registrar);
    z.text(r.whoisServer);
    z.text(r.status);
    z.text(r.availability);
    z.text(QStringLiteral("field 9"));
    z.text(QStringLiteral("field 10"));
    // The sixth date is fixed and has no Record field or expected column.
    for (const Date &d : {r.created, r.registrarExpiry, r.lastUpdate, r.registryExpiry, r.lookedUp, dayOf(2011, 1, 1)})
        z.date(d.status, d.days);
    for (size_t i = 0; i < 4; ++i) {
        if (i == 1)
            m.secondNs = z.size();
        z.text(r.nameServers[i]);
    }
    for (const QString &n : r.notes)
        z.text(n);
    z.text(r.registrarWhois);
    // Four distinct 32-bit words between the raw whois and the contacts. No column is expected to
    // hold them.
    for (quint32 w : {0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u})
        z.dword(w);
    for (size_t i = 0; i < 4; ++i) {
        if (i == 2)
            m.thirdContact = z.size();
        // Contact and category texts are written as 8-bit or UTF-16 according to ansiContacts.
        const auto text = [&z, &r](const QString &t) {
            if (r.ansiContacts)
                z.ansiText(t.toLatin1());
            else
                z.text(t);
        };
        // In place, each contact is eleven bare texts with no tag. value() fills missing entries
        // with empty texts, so an empty list still writes eleven.
        if (r.nestedInPlace) {
            for (int t = 0; t < 11; ++t)
                text(r.contacts[i].value(t));
            continue;
        }
        // In tagged form, an empty contact list becomes a null object.
        if (r.contacts[i].isEmpty()) {
            z.nullTag();
            continue;
        }
        z.tag("__CContactData");
        for (const QString &t : r.contacts[i])
            text(t);
    }
    m.categories = z.size();
    if (!r.nestedInPlace)
        z.tag("__CSerStringArray");
    // The real number of texts, unless categoryCount was set. That lets a test write a count that
    // disagrees with the texts that follow.
    z.dword(r.categoryCount == std::numeric_limits<quint32>::max() ? static_cast<quint32>(r.categories.size())
                                                                   : r.categoryCount);
    // A fixed further 32-bit word between the count and the texts.
    z.dword(0xDEADBEEF);
    for (const QString &c : r.categories) {
        if (r.ansiContacts)
            z.ansiText(c.toLatin1());
        else
            z.text(c);
    }
    return m;
}

// A complete file: the record count, then every record. All records share one ZurBytes, so later
// records refer to the class descriptions written in the first one.
QByteArray zurFile(const QList<Record> &records)
{
    ZurBytes z;
    z.dword(static_cast<quint32>(records.size()));
    for (const Record &r : records)
        writeRecord(z, r);
    return z.data;
}

// Keeps every message in the order shown and answers Cancel to any question.
class RecordingPrompt : public Prompt
{
public:
    QStringList messages;
    void message(const QString &text) override { messages << text; }
    Answer question(const QString &, Buttons) override { return Cancel; }
};

// The cell as a comparable text: "<none>" for a missing cell, ISO dates, texts as they are.
QString cell(const CDomainManagerData &table, int row, const QString &column)
{
    const CGenericData v = table.GetValue(row, column);
    switch (v.kind()) {
    case CGenericData::VT_EMPTY:
        return QStringLiteral("<none>");
    case CGenericData::VT_DATE:
        // Going through toDateTime keeps the time of day in the ISO text.
        return v.toDate().toDateTime().toString(Qt::ISODate);
    default:
        return v.text();
    }
}

// The Domain column of each row, in table order.
QStringList domains(const CDomainManagerData &table)
{
    QStringList names;
    for (int r = 0; r < table.GetSize(); ++r)
        names << table.GetText(r, QStringLiteral("Domain"));
    return names;
}

// The SID column of each row, read through toLong and narrowed to 32 bits.
QList<quint32> sids(const CDomainManagerData &table)
{
    QList<quint32> list;
    for (int r = 0; r < table.GetSize(); ++r)
        list << static_cast<quint32>(table.GetValue(r, QStringLiteral("SID")).toLong());
    return list;
}

// A copy of the table's display list as a QList, so QCOMPARE can print it.
QList<quint32> displayList(const CDomainManagerData &table)
{
    return QList<quint32>(table.displayList.begin(), table.displayList.end());
}

} // namespace

class LegacyImportTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void importsEveryFieldIntoAnEmptyTable();
    void implausibleDateLeavesItsCellMissing_data();
    void implausibleDateLeavesItsCellMissing();
    void secondImportOfTheSameFileAddsNothing();
    void continuesTheSidSequenceAndSkipsExactDuplicates();
    void nullContactReadsAsEmptyAndLaterTagsStillResolve();
    void nestedObjectsInPlaceOrTagged_data();
    void nestedObjectsInPlaceOrTagged();
    void categoryCountRule_data();
    void categoryCountRule();
    void importsNothing_data();
    void importsNothing();
    void damagedFileKeepsWhatWasRead_data();
    void damagedFileKeepsWhatWasRead();
    void garbageIsReadSafely_data();
    void garbageIsReadSafely();

private:
    QString writeFile(const QByteArray &bytes);

    // One temporary directory for the whole test object. Every test writes the same file in it.
    QTemporaryDir m_dir;
    RecordingPrompt m_prompt;
};

// Runs before each test. Clearing the messages makes each count cover one test only.
void LegacyImportTest::init()
{
    QVERIFY(m_dir.isValid());
    m_prompt.messages.clear();
    setPrompt(&m_prompt);
}

// Uninstalls the prompt so nothing keeps pointing at m_prompt after the test.
void LegacyImportTest::cleanup()
{
    setPrompt(nullptr);
}

// Always the same name, with truncation, so each test replaces the previous file. Returns an empty
// path when opening or writing fails. The damage tests expect this name in the message.
QString LegacyImportTest::writeFile(const QByteArray &bytes)
{
    const QString path = m_dir.filePath(QStringLiteral("portfolio.zur"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

// Two records, the second with its domain in 8-bit form; ü fits in Latin-1. The test checks the
// heading order and every mapped column of the first row.
void LegacyImportTest::importsEveryFieldIntoAnEmptyTable()
{
    const Record alpha = sampleRecord(QStringLiteral("alpha.com"));
    Record umlaut = sampleRecord(QStringLiteral("b\u00FCcher.de"));
    umlaut.ansiDomain = true;
    const QString path = writeFile(zurFile({alpha, umlaut}));

    CDomainManagerData table;
    table.nextSid = 40; // an empty table starts over at 1 all the same
    QCOMPARE(ImportLegacyFile(table, path), 2);

    // A sound file produces no message.
    QCOMPARE(m_prompt.messages, QStringList());
    const QStringList expectedHeadings{QStringLiteral("Domain"),
                                       QStringLiteral("Registry Expiry"),
                                       QStringLiteral("Registrar Expiry"),
                                       QStringLiteral("Created On"),
                                       QStringLiteral("Last Update"),
                                       QStringLiteral("Lookedup"),
                                       QStringLiteral("NS1"),
                                       QStringLiteral("NS2"),
                                       QStringLiteral("NS3"),
                                       QStringLiteral("NS4"),
                                       QStringLiteral("Status"),
                                       QStringLiteral("Availability"),
                                       QStringLiteral("Admin Email"),
                                       QStringLiteral("Billing Email"),
                                       QStringLiteral("Tech Email"),
                                       QStringLiteral("Registrar"),
                                       QStringLiteral("Whois Server"),
                                       QStringLiteral("IP"),
                                       QStringLiteral("ID"),
                                       QStringLiteral("Notes-A"),
                                       QStringLiteral("Notes-B"),
                                       QStringLiteral("Notes-C"),
                                       QStringLiteral("Notes-D"),
                                       QStringLiteral("Owner"),
                                       QStringLiteral("Registrar Whois"),
                                       QStringLiteral("SID")};
    // The heading order does not follow the file order. Registry Expiry comes right after Domain
    // although it is the fourth date written, and Billing Email comes before Tech Email.
    QCOMPARE(table.headings().names(), expectedHeadings);

    QCOMPARE(domains(table), (QStringList{alpha.domain, umlaut.domain}));
    QCOMPARE(sids(table), (QList<quint32>{1, 2}));
    QCOMPARE(displayList(table), (QList<quint32>{1, 2}));
    QCOMPARE(table.nextSid, 3u);

    // Contacts 2, 3 and 4 give Admin, Tech and Billing Email from their eleventh text. The first
    // contact gives Owner from its second text.
    const QHash<QString, QString> expected{
        {QStringLiteral("Registry Expiry"), QStringLiteral("2031-08-09T00:00:00")},
        {QStringLiteral("Registrar Expiry"), QStringLiteral("2030-04-05T00:00:00")},
        {QStringLiteral("Created On"), QStringLiteral("2001-02-03T00:00:00")},
        {QStringLiteral("Last Update"), QStringLiteral("2020-06-07T18:00:00")},
        {QStringLiteral("Lookedup"), QStringLiteral("2024-10-11T12:00:00")},
        {QStringLiteral("NS1"), alpha.nameServers[0]},
        {QStringLiteral("NS2"), alpha.nameServers[1]},
        {QStringLiteral("NS3"), alpha.nameServers[2]},
        {QStringLiteral("NS4"), alpha.nameServers[3]},
        {QStringLiteral("Status"), alpha.status},
        {QStringLiteral("Availability"), alpha.availability},
        {QStringLiteral("Owner"), alpha.contacts[0].at(1)},
        {QStringLiteral("Admin Email"), alpha.contacts[1].at(10)},
        {QStringLiteral("Tech Email"), alpha.contacts[2].at(10)},
        {QStringLiteral("Billing Email"), alpha.contacts[3].at(10)},
        {QStringLiteral("Registrar"), alpha.registrar},
        {QStringLiteral("Whois Server"), alpha.whoisServer},
        {QStringLiteral("IP"), alpha.ip},
        {QStringLiteral("ID"), alpha.id},
        {QStringLiteral("Notes-A"), alpha.notes[0]},
        {QStringLiteral("Notes-B"), alpha.notes[1]},
        {QStringLiteral("Notes-C"), alpha.notes[2]},
        {QStringLiteral("Notes-D"), alpha.notes[3]},
        {QStringLiteral("Registrar Whois"), alpha.registrarWhois},
    };
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(cell(table, 0, it.key()), it.value());
}

// Each row gives a status, a day count and the expected cell. Only status 0 with a day from the
// first day of 1971 to the last day of 2049 gives a date; every other row leaves the cell missing.
void LegacyImportTest::implausibleDateLeavesItsCellMissing_data()
{
    QTest::addColumn<qint32>("status");
    QTest::addColumn<double>("days");
    QTest::addColumn<QString>("expected");

    const Date in2031 = dayOf(2031, 8, 9);
    QTest::newRow("null status") << 2 << in2031.days << QStringLiteral("<none>");
    QTest::newRow("invalid status") << 1 << in2031.days << QStringLiteral("<none>");
    QTest::newRow("unknown status") << 7 << in2031.days << QStringLiteral("<none>");
    QTest::newRow("in 2050") << 0 << dayOf(2050, 1, 1).days << QStringLiteral("<none>");
    QTest::newRow("in 1970") << 0 << dayOf(1970, 12, 31, 0.5).days << QStringLiteral("<none>");
    QTest::newRow("beyond any calendar") << 0 << 1.0e300 << QStringLiteral("<none>");
    // 1e300 and NaN are day counts that no calendar date can hold.
    QTest::newRow("not a number") << 0 << std::nan("") << QStringLiteral("<none>");
    QTest::newRow("first day of 1971") << 0 << dayOf(1971, 1, 1).days << QStringLiteral("1971-01-01T00:00:00");
    QTest::newRow("last day of 2049") << 0 << dayOf(2049, 12, 31, 0.5).days << QStringLiteral("2049-12-31T12:00:00");
}

void LegacyImportTest::implausibleDateLeavesItsCellMissing()
{
    QFETCH(qint32, status);
    QFETCH(double, days);
    QFETCH(QString, expected);

    // Only the domain and the registry expiry are set: every text is empty.
    Record r;
    r.domain = QStringLiteral("empty.org");
    // Only the registry expiry varies between rows. The other four dates stay kNullDate.
    r.registryExpiry = {status, days};
    const QString path = writeFile(zurFile({r}));

    CDomainManagerData table;
    QCOMPARE(ImportLegacyFile(table, path), 1);
    QCOMPARE(cell(table, 0, QStringLiteral("Registry Expiry")), expected);
    // A rejected date adds no column; the heading appears only when a date was accepted.
    QCOMPARE(table.FindHeading(QStringLiteral("Registry Expiry")) >= 0, expected != QStringLiteral("<none>"));
    // Created On is null in the only record, so its column never appears.
    QCOMPARE(table.FindHeading(QStringLiteral("Created On")), -1);
    // Unlike rejected dates, empty texts still make cells of kind VT_BSTR holding an empty string,
    // for plain fields and contact-derived columns alike.
    for (const QString &column : {QStringLiteral("NS1"), QStringLiteral("Owner"), QStringLiteral("Billing Email"),
                                  QStringLiteral("Registrar Whois")}) {
        const CGenericData v = table.GetValue(0, column);
        QCOMPARE(v.kind(), static_cast<quint16>(CGenericData::VT_BSTR));
        QCOMPARE(v.string(), QString());
    }
}

// The second import finds every domain already present. It adds none, leaves nextSid and the
// display list alone, and shows no message.
void LegacyImportTest::secondImportOfTheSameFileAddsNothing()
{
    const QString path =
        writeFile(zurFile({sampleRecord(QStringLiteral("one.com")), sampleRecord(QStringLiteral("two.com"))}));
    CDomainManagerData table;
    QCOMPARE(ImportLegacyFile(table, path), 2);
    QCOMPARE(ImportLegacyFile(table, path), 0);

    QCOMPARE(table.GetSize(), 2);
    QCOMPARE(table.nextSid, 3u);
    QCOMPARE(displayList(table), (QList<quint32>{1, 2}));
    QCOMPARE(m_prompt.messages, QStringList());
}

// The table holds a.com, b.com and c.com with SIDs 1 to 3. The file has b.com (already present),
// A.com (differs only in case) and d.com twice. Only A.com and the first d.com are added, so
// matching is case-sensitive and also catches repeats within the file.
void LegacyImportTest::continuesTheSidSequenceAndSkipsExactDuplicates()
{
    CDomainManagerData table;
    table.BeginAddDomains();
    for (const char *name : {"a.com", "b.com", "c.com"})
        QVERIFY(table.AddDomain(QString::fromLatin1(name)));
    table.EndAddDomains();
    table.displayList = {3, 1}; // as a filter and a sort left it

    const QString path =
        writeFile(zurFile({sampleRecord(QStringLiteral("b.com")), sampleRecord(QStringLiteral("A.com")),
                           sampleRecord(QStringLiteral("d.com")), sampleRecord(QStringLiteral("d.com"))}));
    QCOMPARE(ImportLegacyFile(table, path), 2);

    QCOMPARE(domains(table), (QStringList{QStringLiteral("a.com"), QStringLiteral("b.com"), QStringLiteral("c.com"),
                                          QStringLiteral("A.com"), QStringLiteral("d.com")}));
    QCOMPARE(sids(table), (QList<quint32>{1, 2, 3, 4, 5}));
    // The new SIDs 4 and 5 are appended to the display list as it was left; {3, 1} is not rebuilt.
    QCOMPARE(displayList(table), (QList<quint32>{3, 1, 4, 5}));
    QCOMPARE(table.nextSid, 6u);
    // The skipped record left the existing row alone.
    QCOMPARE(cell(table, 1, QStringLiteral("ID")), QStringLiteral("<none>"));
    // The first copy of d.com is the one kept, at row 4.
    QCOMPARE(table.FindDomainRow(QStringLiteral("d.com")), 4);
}

void LegacyImportTest::nullContactReadsAsEmptyAndLaterTagsStillResolve()
{
    // A null object takes no index: the classes first described after it keep theirs, and
    // the second record's references must still find them.
    Record first = sampleRecord(QStringLiteral("first.net"));
    // Index trace for the first record: CDomainData is class 1 and object 2; the null contact
    // takes nothing; __CContactData is 3 and object 4; the next contacts are 5 and 6;
    // __CSerStringArray is 7 and object 8. The second record's 0x8001 and 0x8003 resolve only if
    // the null took no index.
    first.contacts[0].clear();
    Record second = sampleRecord(QStringLiteral("second.net"));
    second.contacts[2].clear();
    const QString path = writeFile(zurFile({first, second}));

    CDomainManagerData table;
    QCOMPARE(ImportLegacyFile(table, path), 2);
    QCOMPARE(m_prompt.messages, QStringList());
    // A null contact gives an empty Owner cell, not a missing one.
    QCOMPARE(cell(table, 0, QStringLiteral("Owner")), QString());
    QCOMPARE(cell(table, 0, QStringLiteral("Admin Email")), first.contacts[1].at(10));
    QCOMPARE(cell(table, 1, QStringLiteral("Owner")), second.contacts[0].at(1));
    QCOMPARE(cell(table, 1, QStringLiteral("Tech Email")), QString());
    QCOMPARE(cell(table, 1, QStringLiteral("Billing Email")), second.contacts[3].at(10));
}

// Contacts and the category list come as tagged objects in some files and in place, as bare
// fields, in others; both read the same. Empty 8-bit texts in place begin like a null tag.
void LegacyImportTest::nestedObjectsInPlaceOrTagged_data()
{
    // Each row carries a whole list, because only a second record shows whether the first one was
    // read to its exact end.
    QTest::addColumn<QList<Record>>("records");

    // emptyLeads empties texts 1 and 3 of every contact, the whole fourth contact and the category
    // list. Empty texts then lead the contacts and fill the last one.
    const auto make = [](const QString &domain, bool inPlace, bool ansi, bool emptyLeads) {
        Record r = sampleRecord(domain);
        r.nestedInPlace = inPlace;
        r.ansiContacts = ansi;
        if (emptyLeads) {
            for (QStringList &c : r.contacts) {
                c[0].clear();
                c[2].clear();
            }
            r.contacts[0][0].clear();
            r.contacts[3] = QStringList(11, QString());
            r.categories.clear();
        }
        return r;
    };
    for (const bool ansi : {false, true}) {
        const char *form = ansi ? "8-bit" : "UTF-16";
        // Both the tagged and in-place forms run with UTF-16 and with 8-bit texts.
        QTest::addRow("tagged, %s", form) << QList<Record>{make(QStringLiteral("a.com"), false, ansi, false),
                                                           make(QStringLiteral("b.com"), false, ansi, false)};
        QTest::addRow("in place, %s", form) << QList<Record>{make(QStringLiteral("a.com"), true, ansi, false),
                                                             make(QStringLiteral("b.com"), true, ansi, false)};
        QTest::addRow("in place, %s, empty texts first", form)
            << QList<Record>{make(QStringLiteral("a.com"), true, ansi, true),
                             make(QStringLiteral("b.com"), true, ansi, true)};
    }
    // A null contact first: the tagged form shows itself only later in the file.
    Record nullFirst = sampleRecord(QStringLiteral("a.com"));
    nullFirst.contacts[0].clear();
    nullFirst.categories.clear();
    nullFirst.ansiContacts = true;
    Record tagged = sampleRecord(QStringLiteral("b.com"));
    tagged.ansiContacts = true;
    QTest::newRow("tagged, null contact first") << QList<Record>{nullFirst, tagged};
}

void LegacyImportTest::nestedObjectsInPlaceOrTagged()
{
    QFETCH(QList<Record>, records);
    CDomainManagerData table;
    // Every record is added and no message appears, so neither form is treated as damage.
    QCOMPARE(ImportLegacyFile(table, writeFile(zurFile(records))), records.size());
    QCOMPARE(m_prompt.messages, QStringList());
    for (int row = 0; row < records.size(); ++row) {
        const Record &r = records.at(row);
        QCOMPARE(cell(table, row, QStringLiteral("Domain")), r.domain);
        // value() gives an empty string for texts cleared by make, which matches the empty cells.
        QCOMPARE(cell(table, row, QStringLiteral("Owner")), r.contacts[0].value(1));
        QCOMPARE(cell(table, row, QStringLiteral("Admin Email")), r.contacts[1].value(10));
        QCOMPARE(cell(table, row, QStringLiteral("Tech Email")), r.contacts[2].value(10));
        QCOMPARE(cell(table, row, QStringLiteral("Billing Email")), r.contacts[3].value(10));
        QCOMPARE(cell(table, row, QStringLiteral("Registrar Whois")), r.registrarWhois);
    }
}

// Each row gives the count written, how many category texts really follow, whether a second record
// follows, the rows expected and the messages expected.
void LegacyImportTest::categoryCountRule_data()
{
    QTest::addColumn<quint32>("count");
    QTest::addColumn<int>("textsWritten");
    QTest::addColumn<bool>("secondRecord");
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("messages");

    QTest::newRow("count and texts agree") << 2u << 2 << true << 2 << 0;
    // Counts of 64001 and 0xFFFFFFFF make the import read no texts. With none written, the record
    // stays aligned and the next record is read without a message.
    QTest::newRow("64001 reads no texts") << 64001u << 0 << true << 2 << 0;
    QTest::newRow("the largest count reads no texts") << 0xFFFFFFFFu << 0 << true << 2 << 0;
    // 64000 is believed: the texts are missing, and the record is imported all the same.
    QTest::newRow("64000 is read") << 64000u << 0 << false << 1 << 1;
}

void LegacyImportTest::categoryCountRule()
{
    QFETCH(quint32, count);
    QFETCH(int, textsWritten);
    QFETCH(bool, secondRecord);
    QFETCH(int, added);
    QFETCH(int, messages);

    Record r = sampleRecord(QStringLiteral("cats.com"));
    r.categoryCount = count;
    // mid(0, n) keeps the first n category texts, or none for the rows that write only a count.
    r.categories = r.categories.mid(0, textsWritten);
    QList<Record> records{r};
    if (secondRecord)
        records << sampleRecord(QStringLiteral("next.com"));
    const QString path = writeFile(zurFile(records));

    CDomainManagerData table;
    // For 64000, reading runs past the end of the file. The record is still added and one message
    // appears.
    QCOMPARE(ImportLegacyFile(table, path), added);
    QCOMPARE(m_prompt.messages.size(), messages);
    // Billing Email, the last contact before the categories, is intact in every row.
    QCOMPARE(cell(table, 0, QStringLiteral("Billing Email")), r.contacts[3].at(10));
}

// Each row gives whether the file exists, its bytes and the expected number of messages.
void LegacyImportTest::importsNothing_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("messages");

    ZurBytes zero;
    zero.dword(0);
    QTest::newRow("record count 0") << true << zero.data << 0;

    ZurBytes nulled;
    nulled.dword(3);
    writeRecord(nulled, sampleRecord(QStringLiteral("kept.com")));
    writeRecord(nulled, sampleRecord(QStringLiteral("also.com")));
    // A null object where the third record should be. The row expects no rows and no message, so
    // even the two complete records before it are not kept.
    nulled.nullTag();
    QTest::newRow("null object after two records") << true << nulled.data << 0;

    // A missing file is silent. An empty file and a two-byte record count each give one message.
    QTest::newRow("missing file") << false << QByteArray() << 0;
    QTest::newRow("empty file") << true << QByteArray() << 1;
    QTest::newRow("record count cut short") << true << QByteArray("\x01\x00", 2) << 1;
}

void LegacyImportTest::importsNothing()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, bytes);
    QFETCH(int, messages);

    // The missing case uses a path that is never written.
    const QString path = exists ? writeFile(bytes) : m_dir.filePath(QStringLiteral("no such file.zur"));
    CDomainManagerData table;
    // held.com makes the table non-empty, so the checks can show that nothing changed, including
    // nextSid staying at 2.
    table.BeginAddDomains();
    table.AddDomain(QStringLiteral("held.com"));
    table.EndAddDomains();

    QCOMPARE(ImportLegacyFile(table, path), 0);
    QCOMPARE(domains(table), QStringList{QStringLiteral("held.com")});
    QCOMPARE(table.nextSid, 2u);
    QCOMPARE(displayList(table), QList<quint32>{1});
    QCOMPARE(m_prompt.messages.size(), messages);
}

void LegacyImportTest::damagedFileKeepsWhatWasRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("domains");
    // "Column=text" of the last row; <none> for a missing cell.
    QTest::addColumn<QStringList>("lastRow");

    const Record a = sampleRecord(QStringLiteral("a.com"));
    const Record b = sampleRecord(QStringLiteral("b.com"));
    const QStringList both{a.domain, b.domain};

    // Writes a and b, then cuts five bytes past a mark in b. For the registrar that is the
    // three-byte marker, the length byte and one of the two bytes of the first UTF-16 unit, so the
    // cut falls inside the text.
    auto cutInside = [&](int Marks::*place) {
        ZurBytes z;
        z.dword(2);
        writeRecord(z, a);
        const Marks m = writeRecord(z, b);
        return z.data.left(m.*place + 5);
    };
    // Fields before the cut keep their values, the cut text is empty, the dates are missing and b
    // still gets SID 2.
    QTest::newRow("cut inside the registrar")
        << cutInside(&Marks::registrar) << both
        << QStringList{QStringLiteral("IP=") + b.ip, QStringLiteral("Registrar="), QStringLiteral("Created On=<none>"),
                       QStringLiteral("SID=2")};
    // Dates lie before the name servers, so Lookedup survives while NS2 and the contacts come out
    // empty.
    QTest::newRow("cut inside the second name server")
        << cutInside(&Marks::secondNs) << both
        << QStringList{QStringLiteral("NS1=") + b.nameServers[0], QStringLiteral("NS2="),
                       QStringLiteral("Lookedup=2024-10-11T12:00:00"), QStringLiteral("Owner=")};
    QTest::newRow("cut inside the third contact")
        << cutInside(&Marks::thirdContact) << both
        << QStringList{QStringLiteral("Registrar Whois=") + b.registrarWhois,
                       QStringLiteral("Admin Email=") + b.contacts[1].at(10), QStringLiteral("Tech Email="),
                       QStringLiteral("Billing Email=")};
    QTest::newRow("cut inside the category names")
        << cutInside(&Marks::categories) << both
        << QStringList{QStringLiteral("Billing Email=") + b.contacts[3].at(10)};

    // The second record carries a class name the import does not take. Only a is kept.
    ZurBytes unknown;
    unknown.dword(2);
    writeRecord(unknown, a);
    writeRecord(unknown, b, "CDomainDatum");
    QTest::newRow("unknown record class")
        << unknown.data << QStringList{a.domain} << QStringList{QStringLiteral("ID=") + a.id};

    ZurBytes wrongContact;
    wrongContact.dword(1);
    {
        ZurBytes recordBytes;
        writeRecord(recordBytes, a);
        // The same record with its first contact under another class name.
        recordBytes.data.replace(QByteArray("\x0E\x00__CContactData", 16), QByteArray("\x0E\x00__CContactInfo", 16));
        wrongContact.data.append(recordBytes.data);
    }
    // The contact is dropped, leaving Owner empty, while the fields read before it remain.
    QTest::newRow("contact of another class")
        << wrongContact.data << QStringList{a.domain}
        << QStringList{QStringLiteral("ID=") + a.id, QStringLiteral("Registrar Whois=") + a.registrarWhois,
                       QStringLiteral("Owner=")};

    // Only a record tag and a domain text whose length claims far more than the file holds.
    ZurBytes longText;
    longText.dword(1);
    longText.tag("CDomainData");
    longText.data.append("\xFF\xFE\xFF\xFF\xFF\xFF\xFE\xFF\xFF\xFF", 10); // UTF-16, 0xFFFFFFFE units
    longText.data.append("abcd", 4);
    // The record's name itself cannot be read: a nameless row would be of no use.
    QTest::newRow("text longer than the file") << longText.data << QStringList{} << QStringList{};

    // The count far exceeds the records present. Both records are kept, and the end of the file
    // still counts as one message.
    ZurBytes hugeCount;
    hugeCount.dword(0xFFFFFFFF);
    writeRecord(hugeCount, a);
    writeRecord(hugeCount, b);
    QTest::newRow("record count far beyond the file")
        << hugeCount.data << both << QStringList{QStringLiteral("Owner=") + b.contacts[0].at(1)};

    // Records whose second text fails at once and whose objects are all null: each is a
    // few bytes of the file, every one is imported, and the user hears of it once.
    ZurBytes cheap;
    cheap.dword(0xFFFFFFFF);
    QStringList cheapNames;
    for (int i = 0; i < 2000; ++i) {
        // The first pass describes the class, and each later pass refers to it in two bytes.
        cheap.tag("CDomainData");
        // The domain is the loop number as 8-bit text, such as "1999".
        cheap.ansiText(QByteArray::number(i));
        cheapNames << QString::number(i);
        cheap.data.append("\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 7);     // the longest length form...
        cheap.data.append("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 8); // ...past 31 bits
        cheap.data.append(QByteArray(10, '\0'));                  // four contacts, the categories
    }
    // All 2000 rows are added, the last has SID 2000 and an empty ID, and there is only one
    // message.
    QTest::newRow("many records that fail early")
        << cheap.data << cheapNames << QStringList{QStringLiteral("ID="), QStringLiteral("SID=2000")};
}

void LegacyImportTest::damagedFileKeepsWhatWasRead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, domains);
    QFETCH(QStringList, lastRow);

    CDomainManagerData table;
    // The return value is the number of rows added, here the number of domains expected.
    QCOMPARE(ImportLegacyFile(table, writeFile(bytes)), domains.size());
    QCOMPARE(::domains(table), domains);
    for (const QString &expectation : lastRow) {
        // Splitting at the first '=' lets column names, which have none, stay apart from values.
        const qsizetype eq = expectation.indexOf(QLatin1Char('='));
        QCOMPARE(cell(table, table.GetSize() - 1, expectation.left(eq)), expectation.mid(eq + 1));
    }
    // One damage, one message, however many parts could not be read after it.
    QCOMPARE(m_prompt.messages.size(), 1);
    // The message names the file, and its text is printed when the check fails.
    QVERIFY2(m_prompt.messages.first().contains(QStringLiteral("portfolio.zur")),
             qPrintable(m_prompt.messages.first()));
}

void LegacyImportTest::garbageIsReadSafely_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // Fixed seeds make each random row repeat the same 1 to 8191 bytes on every run.
    for (quint32 seed : {1u, 7u, 42u, 2024u}) {
        QRandomGenerator gen(seed);
        QByteArray bytes(static_cast<qsizetype>(gen.bounded(1, 8192)), Qt::Uninitialized);
        for (char &c : bytes)
            c = static_cast<char>(gen.bounded(256));
        QTest::addRow("random, seed %u", seed) << bytes;
    }

    // A valid record under a huge count, then 4096 random bytes where further records are
    // expected.
    ZurBytes prefix;
    prefix.dword(0xFFFFFFFF);
    writeRecord(prefix, sampleRecord(QStringLiteral("real.com")));
    QRandomGenerator gen(99);
    for (int i = 0; i < 4096; ++i)
        prefix.data.append(static_cast<char>(gen.bounded(256)));
    QTest::newRow("a real record, then noise") << prefix.data;

    // A huge count followed by all 0xFF or all zero bytes. Each zero pair has the form nullTag
    // writes.
    QTest::newRow("huge count, then 0xFF") << (QByteArray("\xFF\xFF\xFF\xFF", 4) + QByteArray(4096, '\xFF'));
    QTest::newRow("huge count, then zeros") << (QByteArray("\xFF\xFF\xFF\xFF", 4) + QByteArray(4096, '\0'));
}

void LegacyImportTest::garbageIsReadSafely()
{
    QFETCH(QByteArray, bytes);

    CDomainManagerData table;
    // Any result is allowed. The checks below test only that the table stays consistent with it.
    const int added = ImportLegacyFile(table, writeFile(bytes));
    QVERIFY(added >= 0);
    // Every row comes from a record of the file, and a record takes bytes of it.
    QVERIFY(added <= bytes.size() / 2);
    // The row count, the display list and nextSid must agree with the number added.
    QCOMPARE(table.GetSize(), added);
    QCOMPARE(static_cast<int>(table.displayList.size()), added);
    // An empty table starts its SIDs at 1, so nextSid ends one past the number added.
    QCOMPARE(table.nextSid, static_cast<quint32>(added) + 1);
    // However the bytes fail, the user is told at most once.
    QVERIFY(m_prompt.messages.size() <= 1);
}

QUINTOR_TEST(LegacyImportTest)
#include "test_legacy_import.moc"
