/*
 * Keeps the domain finder's list as one string per domain: the bare name until it is looked up,
 * then the name followed by eleven more fields joined by ";;;" in Field order. FinderRecord
 * converts between that string and named fields, and FinderRecordFromWhois fills one from a parsed
 * whois answer, which UpdateFinderRecord writes back in place. Lookups by name go through an index
 * that is built on first need and dropped whenever positions change through setRecords, sorting or
 * removal; appends keep it current one record at a time. Display cells, sorting and the
 * available-only actions read single fields straight from the strings rather than parsing whole
 * records.
 */
#include "data/finder_list.h"

#include "data/archive.h"
#include "data/generic_data.h"
#include "platform/clock.h"
#include "platform/ole_date.h"
#include "platform/prompt.h"
#include "whois/whois_date.h"
#include "whois/whois_parser.h"
#include "whois/whois_settings.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace quintor {

namespace {

constexpr QStringView kSeparator = u";;;";
const QString kDnsServerParam = QStringLiteral("dns");

// Field numbers of a full record (1-based, as the record is written).
enum Field {
    // The values follow the order toString writes and the order of fieldOfColumn's table, so table
    // index i is field i + 1.
    FDomain = 1,
    FStatus,
    FLookedup,
    FWhoisServer,
    FRawWhois,
    FExpiry,
    FCreated,
    FUpdated,
    FNS1,
    FNS2,
    FIP,
    FRegistrar,
};

// The field'th field of a record; present is false when the record has fewer fields.
// The position of the first ";;;" at or after from, or -1. Records are searched millions
// of times (a sort reads a field of every one), mostly across whois texts that hold no
// ";" at all: the vectorised search for one character skips those fastest.
qsizetype findSeparator(QStringView text, qsizetype from = 0)
{
    const qsizetype n = text.size();
    // Jumps from one ";" to the next and checks the two characters after it; the bound i + 2 < n
    // keeps a trailing ";" or ";;" from being read past the end. For "a;;;b" the answer is 1, and
    // for ";;;;" it is 0.
    for (qsizetype i = text.indexOf(u';', from); i >= 0 && i + 2 < n; i = text.indexOf(u';', i + 1)) {
        if (text[i + 1] == u';' && text[i + 2] == u';')
            return i;
    }
    return -1;
}

QStringView fieldAt(QStringView record, int field, bool *present = nullptr)
{
    qsizetype from = 0;
    // Skips field - 1 separators, and a record that runs out of them first lacks the field. For
    // "x.com;;;Available;;;123" and field 2, the separator at 5 sets from to 8 and the next is at
    // 17, giving "Available". Field 3 has no separator after it and runs to the end, giving "123".
    for (int f = 1; f < field; ++f) {
        const qsizetype at = findSeparator(record, from);
        if (at < 0) {
            if (present)
                *present = false;
            return {};
        }
        from = at + kSeparator.size();
    }
    if (present)
        *present = true;
    const qsizetype end = findSeparator(record, from);
    return end < 0 ? record.sliced(from) : record.sliced(from, end - from);
}

// Seconds since 1970 as a local date, or an invalid one.
OleDateTime stampToDate(qint32 seconds)
{
    return OleDateTime::fromDateTime(QDateTime::fromSecsSinceEpoch(seconds));
}

// The field number a display column reads; 0 for "#", -1 for an unknown column.
int fieldOfColumn(const QString &column)
{
    // The names are compared with A-Z letter case folded, while the number column must match
    // exactly.
    static const QString *const kColumns[] = {
        &FinderCol::Domain,   &FinderCol::Status,     &FinderCol::Lookedup,  &FinderCol::WhoisServer,
        &FinderCol::RawWhois, &FinderCol::ExpiryDate, &FinderCol::CreatedOn, &FinderCol::LastUpdate,
        &FinderCol::NS1,      &FinderCol::NS2,        &FinderCol::IP,        &FinderCol::Registrar,
    };
    if (column == FinderCol::Number)
        return 0;
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
        if (equalFoldAZ(column, *kColumns[i]))
            return i + 1;
    }
    return -1;
}

bool isTimeField(int field)
{
    // These four fields hold seconds since 1970 as decimal text.
    return field == FLookedup || field == FExpiry || field == FCreated || field == FUpdated;
}

// Free text stored in a record must not create a separator of its own.
QString withoutSemicolons(QString text)
{
    // Every single ";" becomes a space, not only runs of three, so a field cannot begin or end
    // with ";" and merge with a neighbouring separator into a longer run.
    text.replace(u';', u' ');
    return text;
}

// A date read from an answer as seconds since 1970, 0 when none was found.
qint64 dateSeconds(const OleDateTime &date)
{
    // An absent date is stored as 0, and so is one that Qt cannot convert.
    if (!date.isValid())
        return 0;
    const QDateTime dt = date.toDateTime();
    return dt.isValid() ? dt.toSecsSinceEpoch() : 0;
}

// Position updates every hundredth of the work, so that a long list is not slowed down by
// the display while a cancel is still seen between any two records.
class StepProgress
{
public:
    // The position moves every total / 100 records, at least 1: with 250 records at 2, 4, 6…, and
    // with 50 at every record. A range of at least 1 keeps an empty list from getting an empty
    // range.
    StepProgress(const QString &title, int total) : m_progress(beginProgress(title)), m_step(std::max(1, total / 100))
    {
        m_progress->setRange(0, std::max(1, total));
        m_progress->setPosition(0);
    }
    void done(int count)
    {
        if (count % m_step == 0)
            m_progress->setPosition(count);
    }
    bool cancelled() const { return m_progress->cancelled(); }

private:
    std::unique_ptr<Progress> m_progress;
    int m_step;
};

} // namespace

FinderRecord FinderRecord::parse(const QString &record)
{
    FinderRecord r;
    // All fields are wanted, so the record is split at every separator at once. f.value gives an
    // empty view for a field a short record lacks.
    const QList<QStringView> f = QStringView(record).split(kSeparator);
    r.name = f.value(0).toString();
    // A record with no separator is returned with only its name set.
    if (f.size() < 2)
        return r;
    r.lookedUp = true;
    auto text = [&f](int field) { return f.value(field - 1).toString(); };
    auto time = [&f](int field) { return qint64(LeadingInt32(f.value(field - 1))); };
    r.status = text(FStatus);
    r.lookedUpSeconds = time(FLookedup);
    r.whoisServer = text(FWhoisServer);
    r.rawWhois = text(FRawWhois);
    r.expirySeconds = time(FExpiry);
    r.createdSeconds = time(FCreated);
    r.updatedSeconds = time(FUpdated);
    r.ns1 = text(FNS1);
    r.ns2 = text(FNS2);
    r.address = text(FIP);
    r.registrar = text(FRegistrar);
    return r;
}

QString FinderRecord::toString() const
{
    // An unlooked-up record is stored as its bare name, which is the form parse reads back as not
    // looked up.
    if (!lookedUp)
        return name;
    const QString sep = kSeparator.toString();
    return name + sep + withoutSemicolons(status) + sep + QString::number(lookedUpSeconds) + sep +
           withoutSemicolons(whoisServer) + sep + withoutSemicolons(rawWhois) + sep + QString::number(expirySeconds) +
           sep + QString::number(createdSeconds) + sep + QString::number(updatedSeconds) + sep +
           withoutSemicolons(ns1) + sep + withoutSemicolons(ns2) + sep + withoutSemicolons(address) + sep +
           withoutSemicolons(registrar);
}

void CDomainFinderData::setRecords(const QStringList &records)
{
    m_records = records;
    // Positions may all have changed, so the name index is rebuilt on the next lookup.
    invalidateIndex();
}

bool CDomainFinderData::Load(ArchiveReader &ar)
{
    QStringList list;
    const bool ok = ar.readStringList(list);
    // Whatever the reader left in list is installed, even when reading failed.
    setRecords(list);
    return ok && !ar.failed();
}

void CDomainFinderData::Store(ArchiveWriter &ar) const
{
    ar.writeStringList(m_records);
}

void CDomainFinderData::SetCurrentSelection(const QList<int> &selectedRows)
{
    // No row, or a single row outside the list, shows the no-selection text.
    if (selectedRows.size() > 1)
        m_currentName = kMultipleDomainsSelected;
    else if (selectedRows.size() == 1 && selectedRows.first() >= 0 && selectedRows.first() < size())
        m_currentName = RecordName(m_records.at(selectedRows.first())).toString();
    else
        m_currentName = kNoDomainSelected;
}

QStringView CDomainFinderData::RecordName(const QString &record)
{
    const qsizetype at = findSeparator(record);
    return at < 0 ? QStringView(record) : QStringView(record).first(at);
}

bool CDomainFinderData::IsAvailableRecord(const QString &record)
{
    // The status is the second field, compared with A-Z case folded. It counts only when another
    // separator follows it, so "x.com;;;Available" is not an available record.
    const qsizetype first = record.indexOf(kSeparator);
    if (first < 0)
        return false;
    const qsizetype from = first + kSeparator.size();
    const qsizetype second = record.indexOf(kSeparator, from);
    return second >= 0 && equalFoldAZ(QStringView(record).sliced(from, second - from), kStatusAvailable);
}

void CDomainFinderData::ensureIndex() const
{
    // Built in list order, one insert per record, the first time it is needed after being
    // invalidated.
    if (m_indexValid)
        return;
    m_index.clear();
    m_index.reserve(size());
    // In list order: the first of equal names keeps its place.
    for (int i = 0; i < size(); ++i)
        m_index.insert(RecordName(m_records.at(i)), i, nameAt());
    m_indexValid = true;
}

void CDomainFinderData::indexRecord(int position) const
{
    // While the index is invalid nothing is added, because the next ensureIndex builds it from the
    // whole list, this record included.
    if (!m_indexValid)
        return;
    m_index.insert(RecordName(m_records.at(position)), position, nameAt());
}

int CDomainFinderData::FindRecord(const QString &name) const
{
    ensureIndex();
    // The name is matched whole, as given. A negative result means no record has it, as InsertName
    // relies on.
    return m_index.find(name, nameAt());
}

void CDomainFinderData::BeginInsertNames()
{
    // Building the index up front means each InsertName in the batch only adds to it.
    ensureIndex();
}

bool CDomainFinderData::InsertName(const QString &name)
{
    // Rejects an empty string, and any string whose part before its first separator is already
    // indexed, so this call never adds a second record under a known name.
    if (name.isEmpty())
        return false;
    ensureIndex();
    if (m_index.find(RecordName(name), nameAt()) >= 0)
        return false;
    // The string is appended as given, so a full record can be inserted as well as a bare name.
    m_records.append(name);
    indexRecord(size() - 1);
    return true;
}

void CDomainFinderData::EndInsertNames()
{
    // The index that recognised the batch's names stays: it serves FindRecord as well.
}

FinderRecord FinderRecordFromWhois(const QString &name, const WhoisRecord &whois, const QString &server,
                                   qint64 lookedUpSeconds)
{
    FinderRecord record;
    record.name = name;
    record.lookedUp = true;
    record.status = whois.availability;
    record.lookedUpSeconds = lookedUpSeconds;
    // A server given as "dns", in any letter case, is stored as "-".
    record.whoisServer = server.compare(kDnsServerParam, Qt::CaseInsensitive) == 0 ? QStringLiteral("-") : server;
    // A refusal, silence, reservation or deletion status heads the text with the line it was
    // read from (and the expected release): the status alone would not say why.
    record.rawWhois = whois.kind == WhoisAnswerKind::Ordinary
                          ? whois.cleaned
                          : whois.readAsLine() + QStringLiteral("\n\n") + whois.cleaned;
    record.expirySeconds = dateSeconds(whois.expiry);
    record.createdSeconds = dateSeconds(whois.created);
    record.updatedSeconds = dateSeconds(whois.updated);
    // Missing name servers show as "-", and any beyond the second are not kept.
    record.ns1 = whois.nameServers.value(0, QStringLiteral("-"));
    record.ns2 = whois.nameServers.value(1, QStringLiteral("-"));
    record.address = whois.address;
    record.registrar = whois.registrar;
    return record;
}

int CDomainFinderData::UpdateFinderRecord(const QString &name, const WhoisRecord &whois, const QString &server)
{
    const int index = FindRecord(name);
    // Nothing changes when the name is absent, and the negative index is returned.
    if (index >= 0)
        UpdateFinderRecordAt(index, whois, server);
    return index;
}

void CDomainFinderData::UpdateFinderRecordAt(int index, const WhoisRecord &whois, const QString &server)
{
    // The stored name is kept rather than the caller's spelling, and the record is stamped with
    // the current time in whole seconds. index must be a valid position.
    const QString recordName = RecordName(m_records.at(index)).toString();
    m_records[index] =
        FinderRecordFromWhois(recordName, whois, server, Clock::currentMSecsSinceEpoch() / 1000).toString();
}

int CDomainFinderData::UpdateFinderRecord(const QString &name, const QString &text, const QString &server)
{
    // Checking first spares parsing the text for a name the list lacks.
    if (FindRecord(name) < 0)
        return -1;
    // The finder stores no referral.
    return UpdateFinderRecord(name, ReadWhoisRecord(text, WhoisParseSettings::Read(server), false), server);
}

QString CDomainFinderData::GetFinderCell(int index, const QString &column) const
{
    if (index < 0 || index >= size())
        return {};
    const int field = fieldOfColumn(column);
    // Index 0 in the number column gives "1". An unknown column, an index outside the list, or a
    // field the record lacks (every field but the name of a bare name) gives empty text.
    if (field == 0)
        return QString::number(index + 1);
    if (field < 0)
        return {};
    const QString &record = m_records.at(index);
    bool present = false;
    const QStringView value = fieldAt(record, field, &present);
    if (!present)
        return {};
    if (field == FRawWhois)
        return value.toString().replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    if (isTimeField(field))
        return FormatDateTime(stampToDate(LeadingInt32(value)));
    return value.toString();
}

bool CDomainFinderData::SortFinder(const QString &column, bool descending, std::vector<int> *order)
{
    const int field = fieldOfColumn(column);
    // The number column, unknown columns and raw whois text cannot be sorted, and for these the
    // list is left untouched.
    if (field <= 0 || field == FRawWhois)
        return false;

    // Every record's key is read once; equal keys keep the records' order.
    const int n = size();
    std::vector<int> positions(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        positions[static_cast<size_t>(i)] = i;

    // The records lie far apart in memory: each one is asked for a few records before its
    // field is read.
    const auto fieldOf = [this, n, field](int i) {
        if (i + 8 < n)
            __builtin_prefetch(m_records.at(i + 8).constData());
        return fieldAt(m_records.at(i), field);
    };

    if (field == FDomain) {
        std::vector<QStringView> keys(static_cast<size_t>(n));
        // The key is the whole record string, which begins with the name.
        for (int i = 0; i < n; ++i)
            keys[static_cast<size_t>(i)] = m_records.at(i);
        SortByFoldedText(positions, keys, descending);
    } else if (isTimeField(field)) {
        std::vector<qint32> keys(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            keys[static_cast<size_t>(i)] = LeadingInt32(fieldOf(i));
        SortByKey(positions, keys, descending);
    } else {
        // Text fields: a record without the field (or with it empty) orders after any other,
        // and before them all when descending.
        std::vector<QStringView> keys(static_cast<size_t>(n));
        std::vector<int> filled, empty;
        filled.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            keys[static_cast<size_t>(i)] = fieldOf(i);
            (keys[static_cast<size_t>(i)].isEmpty() ? empty : filled).push_back(i);
        }
        SortByFoldedText(filled, keys, descending);
        const std::vector<int> &first = descending ? empty : filled;
        const std::vector<int> &second = descending ? filled : empty;
        positions.clear();
        positions.insert(positions.end(), first.begin(), first.end());
        positions.insert(positions.end(), second.begin(), second.end());
    }

    QStringList sorted;
    sorted.reserve(n);
    // Each string is moved rather than copied. positions maps each new position to an old one, so
    // sorting ["b", "a"] ascending hands back [1, 0] through order.
    for (const int i : positions)
        sorted.append(std::move(m_records[i]));
    m_records = std::move(sorted);
    invalidateIndex();
    if (order)
        *order = std::move(positions);
    return true;
}

qint32 CDomainFinderData::LookedUpSeconds(int index, bool *present) const
{
    bool has = false;
    // An index outside the list, or a bare name, gives 0 with present false.
    const QStringView stamp =
        index >= 0 && index < size() ? fieldAt(m_records.at(index), FLookedup, &has) : QStringView();
    if (present)
        *present = has;
    return has ? LeadingInt32(stamp) : 0;
}

void CDomainFinderData::reserve(int records)
{
    m_records.reserve(records);
    // An invalid index is later rebuilt at full size, so only a live one is grown.
    if (m_indexValid)
        m_index.reserve(records);
}

void CDomainFinderData::removeMarked(const std::vector<bool> &marked, int count)
{
    // With nothing marked, the list and its index stay as they are. marked needs one entry per
    // record.
    if (count == 0)
        return;
    QStringList kept;
    kept.reserve(size() - count);
    for (int i = 0; i < size(); ++i) {
        if (!marked[static_cast<size_t>(i)])
            kept.append(m_records.at(i));
    }
    m_records = std::move(kept);
    invalidateIndex();
}

int CDomainFinderData::DeleteSelected(const QList<int> &indices)
{
    std::vector<bool> marked(static_cast<size_t>(size()), false);
    int count = 0;
    for (const int i : indices) {
        // Repeats and indices outside the list are skipped: with 5 records, {2, 2, 9} removes one
        // record and returns 1.
        if (i >= 0 && i < size() && !marked[static_cast<size_t>(i)]) {
            marked[static_cast<size_t>(i)] = true;
            ++count;
        }
    }
    removeMarked(marked, count);
    return count;
}

int CDomainFinderData::DeleteAll()
{
    const int count = size();
    m_records.clear();
    // An empty index matches the empty list, so it is marked valid rather than rebuilt.
    m_index.clear();
    m_indexValid = true;
    return count;
}

int CDomainFinderData::DeleteAvailable()
{
    const int n = size();
    StepProgress progress(kDeletingAvailableTitle, n);
    std::vector<bool> marked(static_cast<size_t>(n), false);
    int count = 0;
    // Walks from the last record back, and progress counts the records examined, starting at 1. A
    // cancel keeps the marks made so far, so the available records found at the tail are still
    // removed.
    for (int i = n - 1; i >= 0; --i) {
        if (IsAvailableRecord(m_records.at(i))) {
            marked[static_cast<size_t>(i)] = true;
            ++count;
        }
        progress.done(n - i);
        if (progress.cancelled())
            break;
    }
    removeMarked(marked, count);
    return count;
}

QString CDomainFinderData::CopyAvailableNames() const
{
    const int n = size();
    StepProgress progress(kCopyingAvailableTitle, n);
    QString text;
    // Each available name goes on its own "\r\n"-ended line. A cancel returns the names gathered
    // up to that point.
    for (int i = 0; i < n; ++i) {
        const QString &record = m_records.at(i);
        if (IsAvailableRecord(record)) {
            text += RecordName(record);
            text += QStringLiteral("\r\n");
        }
        progress.done(i + 1);
        if (progress.cancelled())
            break;
    }
    return text;
}

} // namespace quintor
