#include "data/legacy_import.h"

#include "data/archive.h"
#include "data/domain_table.h"
#include "platform/file_set.h"
#include "platform/prompt.h"
#include "whois/whois_date.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <optional>

namespace quintor {

namespace {

constexpr quint32 kMaxSerStrings = 64000;

// A text that fails to read leaves the field as it was rather than half filled.
bool readText(ArchiveReader &ar, QString &out)
{
    QString s;
    if (!ar.readString(s))
        return false;
    out = std::move(s);
    return true;
}

// A LONG status (0 valid, 1 invalid, 2 null), then the OLE Automation days.
bool readDate(ArchiveReader &ar, OleDateTime &out)
{
    qint32 status = 0;
    double days = 0.0;
    if (!ar.readLong(status) || !ar.readDouble(days))
        return false;
    if (status == OleDateTime::Valid)
        out = OleDateTime::fromVariantDays(days);
    else if (status == OleDateTime::Null)
        out = OleDateTime::null();
    else
        out = OleDateTime::invalid();
    return true;
}

bool readLeadingFields(ArchiveReader &ar, CDomainData &d)
{
    QString unusedText;
    OleDateTime unusedDate;
    quint32 unusedWord = 0;
    if (!readText(ar, d.domain) || !readText(ar, d.id) || !readText(ar, d.ip) || !readText(ar, unusedText) ||
        !readText(ar, d.registrar) || !readText(ar, d.whoisServer) || !readText(ar, d.status) ||
        !readText(ar, d.availability) || !readText(ar, unusedText) || !readText(ar, unusedText))
        return false;
    if (!readDate(ar, d.created) || !readDate(ar, d.registrarExpiry) || !readDate(ar, d.lastUpdate) ||
        !readDate(ar, d.registryExpiry) || !readDate(ar, d.lookedUp) || !readDate(ar, unusedDate))
        return false;
    for (QString &ns : d.nameServers) {
        if (!readText(ar, ns))
            return false;
    }
    for (QString &note : d.notes) {
        if (!readText(ar, note))
            return false;
    }
    if (!readText(ar, d.registrarWhois))
        return false;
    for (int i = 0; i < 4; ++i) {
        if (!ar.readDword(unusedWord))
            return false;
    }
    return true;
}

quint16 wordAt(const QByteArray &b, qsizetype at)
{
    return static_cast<quint16>(static_cast<quint8>(b.at(at)) | (static_cast<quint8>(b.at(at + 1)) << 8));
}

// A class description: a plausible name length and a name of identifier characters.
bool looksLikeClassDescription(const QByteArray &head)
{
    if (head.size() < 6)
        return false;
    const quint16 len = wordAt(head, 4);
    if (len == 0 || len > 63 || head.size() < 6 + len)
        return false;
    for (qsizetype i = 6; i < 6 + len; ++i) {
        const char c = head.at(i);
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

using Form = LegacyNestedForms::Form;

// The form of the nested object of class className that starts here; seen is the form the
// file showed for that class before.
Form formOf(ArchiveReader &ar, const char *className, std::optional<Form> &seen, LegacyNestedForms &forms)
{
    const QByteArray head = ar.peek(6 + 63);
    if (head.size() < 2)
        return seen.value_or(forms.guess); // the end of the file: either way reading fails
    const quint16 w = wordAt(head, 0);
    std::optional<Form> form;
    if (w == 0xFFFF)
        form = looksLikeClassDescription(head) ? Form::Tagged : Form::InPlace;
    else if (w == 0x7FFF && head.size() >= 6)
        form = ar.namesClass((static_cast<quint32>(wordAt(head, 4)) << 16 | wordAt(head, 2)) & 0x7FFFFFFFu, className)
                   ? Form::Tagged
                   : Form::InPlace;
    else if (w & 0x8000)
        form = ar.namesClass(w & 0x7FFFu, className) ? Form::Tagged : Form::InPlace;
    else if (w != 0)
        form = Form::InPlace;
    if (!form) {
        if (seen)
            return *seen;
        forms.guessUsed = true;
        return forms.guess;
    }
    seen = form;
    return *form;
}

// A nested object of class T in either form; a null object counts as one without texts.
// object keeps the texts read before a failure.
template <typename T> bool readNested(ArchiveReader &ar, T &object, std::optional<Form> &seen, LegacyNestedForms &forms)
{
    if (formOf(ar, T::kClassName, seen, forms) == Form::InPlace)
        return object.Load(ar);
    switch (ar.readObjectTag(T::kClassName)) {
    case ArchiveReader::Tag::Null:
        return true;
    case ArchiveReader::Tag::Failed:
        return false;
    case ArchiveReader::Tag::Object:
        break;
    }
    return object.Load(ar);
}

bool readContact(ArchiveReader &ar, CContactData &contact, LegacyNestedForms &forms)
{
    return readNested(ar, contact, forms.contact, forms);
}

bool readCategoryList(ArchiveReader &ar, LegacyNestedForms &forms)
{
    CSerStringArray categories;
    return readNested(ar, categories, forms.categories, forms);
}

bool inTable(const CBINDomainManagerData &table, const QString &name)
{
    return table.FindDomainRow(name) >= 0;
}

void writeDateIfPlausible(CBINDomainManagerData &table, int row, const QString &column, const OleDateTime &date)
{
    if (IsPlausibleDate(date))
        table.SetDate(row, column, date.value);
}

void writeRow(CBINDomainManagerData &table, const CDomainData &d, quint32 sid)
{
    const int row = table.GetSize();
    table.SetString(row, Col::Domain, d.domain);
    writeDateIfPlausible(table, row, Col::RegistryExpiry, d.registryExpiry);
    writeDateIfPlausible(table, row, Col::RegistrarExpiry, d.registrarExpiry);
    writeDateIfPlausible(table, row, Col::CreatedOn, d.created);
    writeDateIfPlausible(table, row, Col::LastUpdate, d.lastUpdate);
    writeDateIfPlausible(table, row, Col::Lookedup, d.lookedUp);
    // Texts are written even when empty, so every imported row has these cells.
    table.SetString(row, Col::NS1, d.nameServers[0]);
    table.SetString(row, Col::NS2, d.nameServers[1]);
    table.SetString(row, Col::NS3, d.nameServers[2]);
    table.SetString(row, Col::NS4, d.nameServers[3]);
    table.SetString(row, Col::Status, d.status);
    table.SetString(row, Col::Availability, d.availability);
    table.SetString(row, Col::AdminEmail, d.adminEmail);
    table.SetString(row, Col::BillingEmail, d.billingEmail);
    table.SetString(row, Col::TechEmail, d.techEmail);
    table.SetString(row, Col::Registrar, d.registrar);
    table.SetString(row, Col::WhoisServer, d.whoisServer);
    table.SetString(row, Col::IP, d.ip);
    table.SetString(row, Col::ID, d.id);
    table.SetString(row, Col::NotesA, d.notes[0]);
    table.SetString(row, Col::NotesB, d.notes[1]);
    table.SetString(row, Col::NotesC, d.notes[2]);
    table.SetString(row, Col::NotesD, d.notes[3]);
    table.SetString(row, Col::Owner, d.owner);
    table.SetString(row, Col::RegistrarWhois, d.registrarWhois);
    table.SetLong(row, Col::SID, static_cast<qint32>(sid));
}

} // namespace

void LegacyReadFailures::note(ArchiveReader &ar, const QString &where)
{
    if (m_count++ == 0)
        m_first = QStringLiteral("%1: %2").arg(where, ar.errorString());
    ar.clearError();
}

bool CContactData::Load(ArchiveReader &ar)
{
    for (QString &text : texts) {
        if (!readText(ar, text))
            return false;
    }
    return true;
}

bool CSerStringArray::Load(ArchiveReader &ar)
{
    texts.clear();
    quint32 count = 0;
    quint32 ignored = 0;
    if (!ar.readDword(count) || !ar.readDword(ignored))
        return false;
    if (count > kMaxSerStrings)
        count = 0;
    // No reservation: a count the file cannot hold ends at its first missing text.
    for (quint32 i = 0; i < count; ++i) {
        QString s;
        if (!readText(ar, s))
            return false;
        texts << s;
    }
    return true;
}

void CDomainData::Load(ArchiveReader &ar, int recordNumber, LegacyReadFailures &failures, LegacyNestedForms &forms)
{
    const QString record = QString::number(recordNumber);
    if (!readLeadingFields(ar, *this))
        failures.note(ar, QStringLiteral("record %1").arg(record));

    static const char *const ordinals[] = {"first", "second", "third", "fourth"};
    for (int i = 0; i < 4; ++i) {
        CContactData contact;
        if (!readContact(ar, contact, forms)) {
            failures.note(ar, QStringLiteral("the %1 contact of record %2").arg(QLatin1String(ordinals[i]), record));
        }
        switch (i) {
        case 0:
            owner = contact.texts[1];
            break;
        case 1:
            adminEmail = contact.texts[10];
            break;
        case 2:
            techEmail = contact.texts[10];
            break;
        default:
            billingEmail = contact.texts[10];
            break;
        }
    }

    if (!readCategoryList(ar, forms))
        failures.note(ar, QStringLiteral("the category names of record %1").arg(record));
}

void CDomainDataArray::Load(ArchiveReader &ar, LegacyReadFailures &failures, LegacyNestedForms &forms)
{
    records.clear();
    quint32 count = 0;
    if (!ar.readDword(count)) {
        failures.note(ar, QStringLiteral("the record count"));
        return;
    }
    // The count is not trusted for a reservation: every record starts with a tag of at
    // least two bytes, so the loop ends with the file whatever the count says.
    for (quint32 i = 0; i < count; ++i) {
        const ArchiveReader::Tag tag = ar.readObjectTag(CDomainData::kClassName);
        if (tag == ArchiveReader::Tag::Null) {
            records.clear();
            return;
        }
        if (tag == ArchiveReader::Tag::Failed) {
            failures.note(ar, QStringLiteral("the start of record %1").arg(i + 1));
            return;
        }
        records.emplace_back().Load(ar, static_cast<int>(i + 1), failures, forms);
    }
}

int ReadLegacyRecords(const QString &path, CBINDomainManagerData &table, quint32 &nextSid)
{
    // A null object where a contact or the category list starts can be read either way; when
    // the first reading meets failures, the other guess is tried and the better one is kept.
    CDomainDataArray array;
    LegacyReadFailures failures;
    bool opened = false;
    for (const auto guess : {Form::InPlace, Form::Tagged}) {
        QFile file(path);
        if (!NotRegularFileReason(path).isEmpty() || !file.open(QIODevice::ReadOnly))
            break;
        CDomainDataArray attempt;
        LegacyReadFailures attemptFailures;
        LegacyNestedForms forms;
        forms.guess = guess;
        {
            ArchiveReader ar(&file);
            attempt.Load(ar, attemptFailures, forms);
        }
        // The reading that keeps in step gets further through the file: more records, then
        // fewer failures, decide.
        const bool better = !opened || attempt.records.size() > array.records.size() ||
                            (attempt.records.size() == array.records.size() &&
                             attemptFailures.count() < failures.count());
        opened = true;
        if (better) {
            array = std::move(attempt);
            failures = attemptFailures;
        }
        if (!failures.any() || !forms.guessUsed)
            break;
    }
    if (!opened)
        return 0;
    if (failures.any()) {
        showMessage(QStringLiteral("Could not read all of \"%1\" (%2).\nThe records that could be read are imported.")
                        .arg(QFileInfo(path).fileName(), failures.first()),
                    Prompt::Warning);
    }

    // Every record is judged before any row is written: each write makes the table drop
    // its name index, and asking it between writes would rebuild the index per record.
    std::vector<const CDomainData *> accepted;
    QSet<QString> addedNames;
    for (const CDomainData &record : array.records) {
        // A record whose name could not be read (a damaged file) would only add a nameless row.
        if (record.domain.trimmed().isEmpty())
            continue;
        if (addedNames.contains(record.domain) || inTable(table, record.domain))
            continue;
        addedNames.insert(record.domain);
        accepted.push_back(&record);
    }

    for (const CDomainData *record : accepted)
        writeRow(table, *record, nextSid++);
    return static_cast<int>(accepted.size());
}

int ImportLegacyFile(CBINDomainManagerData &table, const QString &path)
{
    if (table.GetSize() == 0 || table.nextSid < 1)
        table.nextSid = 1;
    const quint32 first = table.nextSid;
    quint32 next = first;
    const int added = ReadLegacyRecords(path, table, next);
    table.displayList.reserve(table.displayList.size() + static_cast<size_t>(added));
    for (int i = 0; i < added; ++i)
        table.displayList.push_back(first + static_cast<quint32>(i));
    table.nextSid = next;
    return added;
}

} // namespace quintor
