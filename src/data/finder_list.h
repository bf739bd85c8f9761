#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "data/name_index.h"
#include "whois/whois_record.h"

#include <functional>

#include <vector>

namespace quintor {

class ArchiveReader;
class ArchiveWriter;

// Column names of the finder records, in field order ("#" is the row number).
namespace FinderCol {
inline const QString Number = QStringLiteral("#");
inline const QString Domain = QStringLiteral("Domain");
inline const QString Status = QStringLiteral("Status");
inline const QString Lookedup = QStringLiteral("Lookedup");
inline const QString WhoisServer = QStringLiteral("Whois Server");
inline const QString RawWhois = QStringLiteral("Raw Whois");
inline const QString ExpiryDate = QStringLiteral("Expiry Date");
inline const QString CreatedOn = QStringLiteral("Created On");
inline const QString LastUpdate = QStringLiteral("Last Update");
inline const QString NS1 = QStringLiteral("NS1");
inline const QString NS2 = QStringLiteral("NS2");
inline const QString IP = QStringLiteral("IP");
inline const QString Registrar = QStringLiteral("Registrar");
} // namespace FinderCol

// The current-name texts of the finder view when not exactly one row is selected.
inline const QString kNoDomainSelected = QStringLiteral("There is no domain selected.");
inline const QString kMultipleDomainsSelected = QStringLiteral("Multiple domains are selected.");

// Titles of the finder's progress displays.
inline const QString kDeletingAvailableTitle = QStringLiteral("Deleting Available Domains");
inline const QString kCopyingAvailableTitle = QStringLiteral("Copying Available Domain Names");

// One finder record as values: a bare name (never looked up) or the twelve fields of a
// looked-up one. This is the one reader and writer of the ";;;" form; the list itself keeps
// records as text, which is what domainfinder.bin holds and what sorts read fastest.
struct FinderRecord
{
    QString name;
    bool lookedUp = false; // false: the record is the bare name
    QString status;
    qint64 lookedUpSeconds = 0; // seconds since 1970-01-01; 0 when unknown
    QString whoisServer;
    QString rawWhois;
    qint64 expirySeconds = 0;
    qint64 createdSeconds = 0;
    qint64 updatedSeconds = 0;
    QString ns1;
    QString ns2;
    QString address;
    QString registrar;

    // Times are read back as 32-bit signed numbers, as the list has always read them; a
    // record with fewer than twelve fields gives what it holds.
    static FinderRecord parse(const QString &record);
    // Free text cannot hold ";" (it would make a separator of its own): it becomes a space.
    QString toString() const;
};

// The finder record of name after a lookup on server ("dns" for a DNS pre-check that found
// an address) whose answer reads as whois.
FinderRecord FinderRecordFromWhois(const QString &name, const WhoisRecord &whois, const QString &server,
                                   qint64 lookedUpSeconds);

// The project's list of candidate names. A record is either the bare name (never looked
// up) or twelve fields joined by ";;;": name, status, lookup time, whois server, raw whois
// text, expiry, creation and last-update times, two name servers, address, registrar.
// Times are seconds since 1970-01-01, written as 64-bit decimals and read back as 32-bit
// signed integers.
//
// A record is known by its name: the text up to the first ";;;", compared with A-Z folded.
// Lookups by name are answered from an index (folded name -> first position) so that a
// list of a million names neither adds nor finds names by scanning.
//
// Which names are due and what to queue for them is the lookup engine's business
// (lookup/domain_finder.h).
//
// The finder never marks the project modified itself: the operations that change records
// report it through their results (an index, a count), and the caller marks the document.
class CDomainFinderData
{
public:
    // The records as saved in domainfinder.bin.
    const QStringList &records() const { return m_records; }
    void setRecords(const QStringList &records);
    int size() const { return static_cast<int>(m_records.size()); }
    bool isEmpty() const { return m_records.isEmpty(); }
    const QString &at(int index) const { return m_records.at(index); }

    // domainfinder.bin: the archive's string list. Loading keeps what was read before a
    // failure; false when the reader failed.
    bool Load(ArchiveReader &ar);
    void Store(ArchiveWriter &ar) const;

    // The name of the current selection in the finder view, or one of the two texts above.
    const QString &currentName() const { return m_currentName; }
    void setCurrentName(const QString &name) { m_currentName = name; }
    // Sets the current name from the selected rows.
    void SetCurrentSelection(const QList<int> &selectedRows);

    // The name of a record: its text up to the first ";;;".
    static QStringView RecordName(const QString &record);
    // True for a record whose status field reads "Available" (A-Z folded).
    static bool IsAvailableRecord(const QString &record);

    // The position of the record named name, or -1.
    int FindRecord(const QString &name) const;

    // A batch of new names. InsertName appends name as a bare record unless a record of
    // that name exists (added earlier in the batch included); true when it was appended.
    // Outside a Begin/End bracket it works the same way.
    // Makes room for this many records in all, so that a large batch grows nothing twice.
    void reserve(int records);
    void BeginInsertNames();
    bool InsertName(const QString &name);
    void EndInsertNames();

    // Folds a finished lookup into the record of name: whois is its answer read ("Lookup
    // Failed" read for a failure), server the whois server it used ("dns" for a DNS pre-check
    // that found an address). Returns the record's position, or -1 when the finder has no
    // record of that name.
    int UpdateFinderRecord(const QString &name, const WhoisRecord &whois, const QString &server);
    // The same for the record at index (a valid position).
    void UpdateFinderRecordAt(int index, const WhoisRecord &whois, const QString &server);
    // The same with the answer read on the spot.
    int UpdateFinderRecord(const QString &name, const QString &text, const QString &server);

    // The display text of one cell; column names compare without regard to case.
    QString GetFinderCell(int index, const QString &column) const;

    // Sorts every record by the column's field; false (nothing done) for a column that
    // has no sort field. Records whose fields are equal keep their order. order, when
    // given, receives the permutation: element k is the former position of the record now
    // at position k.
    bool SortFinder(const QString &column, bool descending, std::vector<int> *order = nullptr);

    // The lookup time of the record at index (seconds since 1970), present false when the
    // record has no such field (a bare name).
    qint32 LookedUpSeconds(int index, bool *present = nullptr) const;

    // Each returns the number of records removed.
    int DeleteSelected(const QList<int> &indices);
    int DeleteAll();
    // Removes the records whose status is "Available", scanning from the last to the first
    // behind a cancellable progress display; a cancel keeps the records not yet scanned.
    int DeleteAvailable();
    // The names of the available records, each followed by CR LF, in list order.
    QString CopyAvailableNames() const;

private:
    void invalidateIndex() { m_indexValid = false; }
    void ensureIndex() const;
    void indexRecord(int position) const;
    // Removes the count records marked true in one pass.
    void removeMarked(const std::vector<bool> &marked, int count);

    QStringList m_records;
    QString m_currentName = kNoDomainSelected;
    auto nameAt() const
    {
        return [this](int position) { return RecordName(m_records.at(position)); };
    }

    mutable FoldedNameIndex m_index; // folded name -> first position
    mutable bool m_indexValid = true;
};

} // namespace quintor
