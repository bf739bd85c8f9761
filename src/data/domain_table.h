#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

#include "data/generic_table.h"
#include "platform/ole_date.h"

namespace quintor {

// Column names of the domain table, spelt once.
namespace Col {
inline const QString Domain = QStringLiteral("Domain");
inline const QString SID = QStringLiteral("SID");
inline const QString RegistryExpiry = QStringLiteral("Registry Expiry");
inline const QString RegistrarExpiry = QStringLiteral("Registrar Expiry");
inline const QString CreatedOn = QStringLiteral("Created On");
inline const QString LastUpdate = QStringLiteral("Last Update");
inline const QString Lookedup = QStringLiteral("Lookedup");
inline const QString Registrar = QStringLiteral("Registrar");
inline const QString Status = QStringLiteral("Status");
inline const QString Availability = QStringLiteral("Availability");
inline const QString ID = QStringLiteral("ID");
inline const QString WhoisServer = QStringLiteral("Whois Server");
inline const QString Owner = QStringLiteral("Owner");
inline const QString RegistrarWhois = QStringLiteral("Registrar Whois");
inline const QString RegistryWhois = QStringLiteral("Registry Whois");
inline const QString NS1 = QStringLiteral("NS1");
inline const QString NS2 = QStringLiteral("NS2");
inline const QString NS3 = QStringLiteral("NS3");
inline const QString NS4 = QStringLiteral("NS4");
inline const QString AdminEmail = QStringLiteral("Admin Email");
inline const QString BillingEmail = QStringLiteral("Billing Email");
inline const QString TechEmail = QStringLiteral("Tech Email");
inline const QString NotesA = QStringLiteral("Notes-A");
inline const QString NotesB = QStringLiteral("Notes-B");
inline const QString NotesC = QStringLiteral("Notes-C");
inline const QString NotesD = QStringLiteral("Notes-D");
inline const QString IP = QStringLiteral("IP");
inline const QString WriteProtect = QStringLiteral("Write Protect");
} // namespace Col

// The 12 category names a new table starts with.
const QStringList &DefaultCategories();

// A column the portfolio's views can show, with its default width in pixels.
struct DomainColumnDef
{
    QStringView name;
    int width;
};
// Every such column, in the order the column set-up offers them.
const QList<DomainColumnDef> &DomainColumnCatalog();
// True when name (any letter case) is a column the portfolio knows, whether or not a project
// holds it yet: one of the catalog's, "MX1".."MX10", "MXIP1".."MXIP10" or the table's own.
bool IsKnownDomainColumn(const CGenericHeadings &headings, QStringView name);

// The domain portfolio: one row per domain, kept in ascending SID order between
// operations, with the user's categories, the next serial number and the display list.
class CBINDomainManagerData : public CPivotedTableData
{
public:
    CBINDomainManagerData();

    // Batches of new domains.
    void BeginAddDomains();
    bool AddDomain(const QString &name);
    void EndAddDomains();

    int FindRowBySid(quint32 sid) const;
    // The row of the first domain whose "Domain" text is exactly name (case-sensitive), or
    // -1. Answered from an index kept beside the table, never by a scan per name.
    int FindDomainRow(const QString &name) const;
    int GetDisplayPosition(int row) const;
    quint32 SidOfRow(int row) const;
    static QString GetCategoryColumnName(const QString &category);

    // Removes the named domains; the number of rows removed. With more than 100 names the
    // prompt's progress display "Deleting Domains" shows and can cancel.
    int DeleteDomains(const QStringList &names);
    void ResetTable(bool headingsToo);
    void RebuildIndex();

    // Header-click sorting of the display: the rows that are displayed stay displayed, in
    // the order SortByColumn gives (or, by TLD, of the text after the last "." of "Domain",
    // A-Z folded; rows whose "Domain" is not text compare equal to every row), and the rows
    // themselves end in SID order.
    void SortDisplayByColumn(QStringView heading, bool ascending);
    void SortDisplayByTld(bool ascending);

    // Moves typed values between one row and caller arrays. fields is a flat list of
    // triples: column name, type ("CATEGORY", "TEXT", "DATE", "BOOL", "NUMBER"), unused.
    int ExchangeFields(int row, const QStringList &fields, QStringList &texts, QList<OleDateTime> &dates,
                       QList<quint8> &bools, QList<qint32> &numbers, bool load);

    // domaindata.bin. Loading keeps what was read and lists every failure in errors.
    bool Load(ArchiveReader &ar, QStringList &errors);
    void Store(ArchiveWriter &ar) const;

    bool RemoveRow(int index) override;

    QStringList categories;
    quint32 nextSid = 1;
    QString currentFilter;
    std::vector<quint32> displayList;

protected:
    void OnTableChanged(int hint) override;
    void OnValueWritten(int row, int column) override;
    void OnRowsRemoved() override;

private:
    void invalidateNameIndex() const { m_exactValid = false; }
    // The SID of every row (0 for a row without one); inOrder tells whether every row has
    // one and they ascend (a table without the column counts as in order).
    std::vector<quint32> sidsOfRows(bool &inOrder) const;
    // Rebuilds the display list from the rows in order (row indices), keeping only the SIDs
    // it held, then puts the rows back in SID order.
    void displayInOrder(const std::vector<int> &order);
    void buildExactIndex() const;
    // Removes the marked rows and their display entries in one pass.
    int removeMarkedRows(const std::vector<bool> &marked);

    QSet<QString> m_batchNames; // folded names, only while a batch is open
    bool m_batchOpen = false;
    bool m_adding = false;
    mutable QHash<QString, quint32> m_exactNames; // exact name -> SID of its first row
    mutable bool m_exactValid = false;
};

class CDomainManagerData : public CBINDomainManagerData
{
};

} // namespace quintor
