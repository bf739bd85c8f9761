#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

#include "platform/ole_date.h"

namespace quintor {

class ArchiveReader;
class CBINDomainManagerData;

// Readers of the old .zur portfolio files: a DWORD record count, then that many
// "CDomainData" objects in the object archive encoding. The program only reads them.
//
// A reader keeps what it read before a failure and notes the failure, so that reading can
// go on with the next part of the file.
//
// Two of the archive's class names start with a double underscore, which C++ reserves for
// itself; the classes here drop it and the names in the files keep it.

// The failures met while reading one file. Only the first is kept in words: after it the
// stream is out of step, and what fails next is its consequence, not news for the user.
class LegacyReadFailures
{
public:
    // Records the reader's error for the part named by where and clears it.
    void note(ArchiveReader &ar, const QString &where);
    bool any() const { return m_count > 0; }
    int count() const { return m_count; }
    const QString &first() const { return m_first; }

private:
    QString m_first;
    int m_count = 0;
};

// How a file stores the contacts and the category list of its records: as tagged objects or
// in place (the fields alone, the documented layout). The first bytes tell one from the other,
// except a null tag (WORD 0), which is also how two empty 8-bit texts or a count of 0 begin:
// that case follows the form the file showed before for the class, else the guess.
struct LegacyNestedForms
{
    enum class Form { Tagged, InPlace };
    Form guess = Form::InPlace;
    std::optional<Form> contact;
    std::optional<Form> categories;
    bool guessUsed = false; // the guess decided at least once
};

// One contact: 11 texts. The 2nd is the name, the 11th the e-mail address.
struct CContactData
{
    static constexpr const char *kClassName = "__CContactData";
    std::array<QString, 11> texts;

    bool Load(ArchiveReader &ar);
};

// A list of text with its own rule: a DWORD count, a DWORD that means nothing to us, the
// texts. A count above 64000 is read as 0.
struct CSerStringArray
{
    static constexpr const char *kClassName = "__CSerStringArray";
    QStringList texts;

    bool Load(ArchiveReader &ar);
};

// One domain record. Only the fields the import carries into the table are kept; the others
// are read and dropped, which keeps a file of many records small in memory.
struct CDomainData
{
    static constexpr const char *kClassName = "CDomainData";

    QString domain;
    QString id;
    QString ip;
    QString registrar;
    QString whoisServer;
    QString status;
    QString availability;
    OleDateTime created;
    OleDateTime registrarExpiry;
    OleDateTime lastUpdate;
    OleDateTime registryExpiry;
    OleDateTime lookedUp;
    std::array<QString, 4> nameServers;
    std::array<QString, 4> notes;
    QString registrarWhois;
    QString owner;        // 2nd text of the first contact
    QString adminEmail;   // 11th text of the second contact
    QString techEmail;    // 11th text of the third contact
    QString billingEmail; // 11th text of the fourth contact

    // The body that follows the object tag, in parts: fields 1 to 29, each of the four
    // contacts, the category list. A failed part keeps what it read, and the next part is
    // read all the same.
    void Load(ArchiveReader &ar, int recordNumber, LegacyReadFailures &failures, LegacyNestedForms &forms);
};

// The records of one file.
struct CDomainDataArray
{
    std::vector<CDomainData> records;

    // The record count, then the records. A null object empties the array and ends the
    // list; a failed object tag ends the list keeping the records before it.
    void Load(ArchiveReader &ar, LegacyReadFailures &failures, LegacyNestedForms &forms);
};

// Adds every record of the file whose domain is not yet in the table (exact, case-sensitive
// name) as a new row, the SIDs counting up from nextSid, which is left at the next free
// one; the number of rows added. A file that cannot be opened adds nothing and says nothing;
// a damaged file imports what could be read and shows one message about it.
int ReadLegacyRecords(const QString &path, CBINDomainManagerData &table, quint32 &nextSid);

// ReadLegacyRecords on the table's own serial numbers, with the new SIDs appended to the
// display list; the number of rows added.
int ImportLegacyFile(CBINDomainManagerData &table, const QString &path);

} // namespace quintor
