/*
 * Builds the domain table's display list from the current filter and writes category memberships
 * through document edits. Each category keeps one membership byte per row, in the column named by
 * GetCategoryColumnName. fillDisplay turns accepted rows into the SID list the views show.
 * SetCurrentFilter and ApplyFilter try rules in a fixed order: "all domains", then a listed
 * category, then an "Alpha " letter rule. The membership commands first reduce the checked names
 * to listed categories with knownCategories. writeMemberships then writes every row inside one
 * Edit and applies the filter again, so the display list follows the new memberships.
 */
#include "data/categories.h"

#include "data/document.h"
#include "platform/prompt.h"

#include <memory>

namespace quintor {

namespace {

// writeMemberships shows a cancellable progress only above this many domains: 101 domains get one,
// 100 do not.
constexpr int kProgressThreshold = 100;
// This is matched against an upper-cased filter name, so "alpha q" and "Alpha Q" both hit it; the
// trailing space is part of the mark.
const QString kAlphaMark = QStringLiteral("ALPHA ");
// Each category column is named to ExchangeFields with this type beside it.
const QString kBoolType = QStringLiteral("BOOL");

// The membership byte of a row, 0 when the column is missing.
bool memberAt(const CDomainManagerData &table, int row, int column)
{
    // Any non-zero byte counts as membership, not only 1.
    return column >= 0 && table.row(row).GetCell(column).toByte() != 0;
}

// Fills the display list with the SIDs of the rows include() accepts, in row order.
template <typename Include> void fillDisplay(CDomainManagerData &table, Include include)
{
    // Without a SID column each accepted row still adds an entry, as 0, so the list length always
    // equals the number of accepted rows.
    const int scol = table.FindHeading(Col::SID);
    std::vector<quint32> list;
    // Reserves for the case where every row is accepted.
    list.reserve(static_cast<size_t>(table.GetSize()));
    for (int r = 0; r < table.GetSize(); ++r) {
        if (include(r))
            list.push_back(scol < 0 ? 0 : static_cast<quint32>(table.row(r).GetCell(scol).toLong()));
    }
    // The whole list is replaced, so rows accepted by an earlier filter leave nothing behind.
    table.displayList = std::move(list);
}

// "all domains" takes every row without looking for a column. A category with no membership column
// gets an empty list, because memberAt is false for column -1.
void fillCategory(CDomainManagerData &table, const QString &category)
{
    if (IsAllDomains(category)) {
        fillDisplay(table, [](int) { return true; });
        return;
    }
    const int column = table.FindHeading(CDomainManagerData::GetCategoryColumnName(category));
    fillDisplay(table, [&](int r) { return memberAt(table, r, column); });
}

// Writes value into the membership of every category for every named domain.
int writeMemberships(CVelmarDoc &doc, const QStringList &domains, const QStringList &categories,
                     const QList<quint8> &values, const QString &progressTitle)
{
    // One triple per category: column name, BOOL and an empty string, so two categories give six
    // entries.
    QStringList fields;
    for (const QString &c : categories)
        fields << CDomainManagerData::GetCategoryColumnName(c) << kBoolType << QString();
    // Returning before any Edit is opened leaves the document unmodified when there is nothing to
    // write.
    if (fields.isEmpty() || domains.isEmpty())
        return 0;

    // This stays null for small batches; the loop tests it before each use.
    std::unique_ptr<Progress> progress;
    if (domains.size() > kProgressThreshold) {
        progress = beginProgress(progressTitle);
        progress->setRange(0, static_cast<int>(domains.size()));
    }
    // One Edit spans every row, so the views are told once, when it ends. Calling domains() on it
    // marks the document changed.
    CVelmarDoc::Edit edit = doc.edit();
    CDomainManagerData &table = edit.domains();
    QStringList texts;
    QList<OleDateTime> dates;
    // bools starts as a copy of values; texts, dates and numbers start empty.
    QList<quint8> bools = values;
    QList<qint32> numbers;
    int written = 0;
    for (qsizetype i = 0; i < domains.size(); ++i) {
        if (progress) {
            // A cancel stops the loop, but rows already written stay written and are counted.
            progress->setPosition(static_cast<int>(i));
            if (progress->cancelled())
                break;
        }
        const int row = table.FindDomainRow(domains.at(i));
        // A domain with no row in the table is skipped and not counted.
        if (row < 0)
            continue;
        table.ExchangeFields(row, fields, texts, dates, bools, numbers, false);
        ++written;
    }
    // edit.domains() already marked the edit changed, so setUnchanged is needed to leave the
    // document unmodified when no domain matched a row.
    if (written == 0) {
        edit.setUnchanged();
        return 0;
    }
    // Without this, the display list would keep showing rows whose membership was just removed, or
    // miss rows just added.
    ApplyFilter(table);
    return written;
}

// The checked names that are editable categories, spelt as the list spells them, once each.
QStringList knownCategories(const CDomainManagerData &table, const QStringList &checked)
{
    // FindCategory returns the list's own spelling, so a checked "WORK" becomes "Work" when the
    // list holds "Work". Checked names that differ only in case collapse to one entry.
    QStringList names;
    for (const QString &c : checked) {
        const QString found = FindCategory(table, c);
        if (!found.isEmpty() && !IsAllDomains(found) && !names.contains(found))
            names << found;
    }
    return names;
}

} // namespace

bool IsAllDomains(QStringView name)
{
    return equalFoldAZ(name, kAllDomainsFilter);
}

QStringList EditableCategories(const CDomainManagerData &table)
{
    QStringList names;
    // Drops the "all domains" entry in any A-Z case and keeps the rest in list order.
    for (const QString &c : table.categories) {
        if (!IsAllDomains(c))
            names << c;
    }
    return names;
}

QString FindCategory(const CDomainManagerData &table, QStringView name)
{
    // When several entries fold to the same name, the first one in list order wins.
    for (const QString &c : table.categories) {
        if (equalFoldAZ(c, name))
            return c;
    }
    return {};
}

bool IsCategoryMember(const CDomainManagerData &table, int row, const QString &category)
{
    // The row check comes first, so not even "all domains" holds a row outside the table.
    if (row < 0 || row >= table.GetSize())
        return false;
    if (IsAllDomains(category))
        return true;
    // A category with no membership column gives false for every row.
    return memberAt(table, row, table.FindHeading(CDomainManagerData::GetCategoryColumnName(category)));
}

QStringList CategoriesOfRow(const CDomainManagerData &table, int row)
{
    QStringList names;
    // Each category's column is looked up again for this one row.
    for (const QString &c : EditableCategories(table)) {
        if (IsCategoryMember(table, row, c))
            names << c;
    }
    return names;
}

bool SetCurrentFilter(CDomainManagerData &table, const QString &name)
{
    // The comparison folds A-Z case, so "ALL DOMAINS" while "all domains" is current returns false
    // and changes nothing.
    if (name.isEmpty() || equalFoldAZ(name, table.currentFilter))
        return false;
    // The name is stored as given even when ApplyFilter then finds no rule for it; in that case
    // the display list ends up empty.
    table.currentFilter = name;
    const QString category = FindCategory(table, name);
    if (!category.isEmpty()) {
        fillCategory(table, category);
        return true;
    }
    return ApplyFilter(table);
}

bool ApplyFilter(CDomainManagerData &table)
{
    // An empty filter falls back to showing every row.
    if (table.currentFilter.isEmpty())
        table.currentFilter = kAllDomainsFilter;
    const QString &name = table.currentFilter;
    // A category is looked for before the letter rule, as SetCurrentFilter does: a category
    // whose name holds "Alpha " must not turn into a letter filter once memberships change.
    const QString category = IsAllDomains(name) ? kAllDomainsFilter : FindCategory(table, name);
    if (!category.isEmpty()) {
        fillCategory(table, category);
        return true;
    }
    // Example: "alpha q" becomes "ALPHA Q", the mark is removed, and rest is "Q".
    const QString upper = name.toUpper();
    if (upper.contains(kAlphaMark)) {
        // remove drops every occurrence of the mark, not only the first.
        const QString rest = QString(upper).remove(kAlphaMark);
        const int dcol = table.FindHeading(Col::Domain);
        // A letter rule matched, so the result is true even though no row is listed.
        if (rest.isEmpty() || dcol < 0) {
            table.displayList.clear();
            return true;
        }
        // Only the first character counts: "Alpha QX" filters by Q.
        const QChar wanted = rest.at(0);
        // Only a rest of exactly "#" selects digits; "Alpha #X" instead looks for names starting
        // with '#'.
        const bool digits = rest == QStringLiteral("#");
        fillDisplay(table, [&](int r) {
            const QStringView domain = table.row(r).textAt(dcol);
            if (domain.isEmpty())
                return false;
            // wanted is already upper case, so the first character is upper-cased before
            // comparing. The digit test accepts only ASCII 0-9.
            return digits ? (domain.at(0) >= u'0' && domain.at(0) <= u'9') : domain.at(0).toUpper() == wanted;
        });
        return true;
    }
    // A name that no rule matches leaves an empty list and returns false.
    table.displayList.clear();
    return false;
}

bool IsFilterName(const CDomainManagerData &table, const QString &name)
{
    // Uses the same order as ApplyFilter; a name holding the mark with nothing after it still
    // counts, and filters to an empty list.
    return IsAllDomains(name) || !FindCategory(table, name).isEmpty() || name.toUpper().contains(kAlphaMark);
}

QString AlphabetFilterName(int item)
{
    // Example: item 16 gives 'A' + 16 = 'Q', so "Alpha Q", which ApplyFilter reads back as the
    // letter Q.
    if (item >= 0 && item < 26)
        return QStringLiteral("Alpha ") + QChar(u'A' + item);
    if (item == 26)
        return QStringLiteral("Alpha #");
    // Every other item gives an empty name, which SetCurrentFilter rejects.
    if (item == 27)
        return kAllDomainsFilter;
    return {};
}

QString AlphabetFilterTooltip(int item)
{
    // Uses the same numbering as AlphabetFilterName.
    if (item >= 0 && item < 26)
        return QStringLiteral("Display all domains that start with the letter '%1'").arg(QChar(u'A' + item));
    if (item == 26)
        return QStringLiteral("Display all domains that start with a number");
    if (item == 27)
        return QStringLiteral("Display all domains");
    return {};
}

int FindListItem(const std::function<QString(int)> &domainAt, int count, const QString &text, int firstSelected)
{
    // The search runs in two passes: an exact match over the whole list from the top, then a
    // substring match starting after the selection. The first pass ignores the selection, so an
    // exact match always returns the same item.
    const QString wanted = text.trimmed();
    if (wanted.isEmpty() || count <= 0)
        return -1;
    for (int p = 0; p < count; ++p) {
        if (equalFoldAZ(domainAt(p), wanted))
            return p;
    }
    // Example: count 5 and firstSelected 4 give start 5, so positions 0-4 are tried in order.
    // firstSelected 2 tries 3, 4, 0, 1, 2, which leaves the selected item for last.
    const int start = firstSelected >= 0 && firstSelected < count ? firstSelected + 1 : 0;
    for (int k = 0; k < count; ++k) {
        const int p = (start + k) % count;
        if (domainAt(p).contains(wanted, Qt::CaseInsensitive))
            return p;
    }
    return -1;
}

int SetDomainCategories(CVelmarDoc &doc, const QString &domain, const QStringList &checked)
{
    // Every editable category is written, so an unchecked one is set to 0; values lines up index
    // by index with all.
    const QStringList all = EditableCategories(doc.domains());
    // Checked names that are not in the list are dropped.
    const QStringList on = knownCategories(doc.domains(), checked);
    QList<quint8> values;
    for (const QString &c : all)
        values << quint8(on.contains(c) ? 1 : 0);
    return writeMemberships(doc, QStringList{domain}, all, values, CategoryText::SettingProgress);
}

int AddDomainsToCategories(CVelmarDoc &doc, const QStringList &domains, const QStringList &checked)
{
    const QStringList on = knownCategories(doc.domains(), checked);
    // Only the checked categories appear in the fields, so every other membership is left
    // untouched.
    return writeMemberships(doc, domains, on, QList<quint8>(on.size(), 1), CategoryText::SettingProgress);
}

int RemoveDomainsFromCategories(CVelmarDoc &doc, const QStringList &domains, const QStringList &checked)
{
    const QStringList off = knownCategories(doc.domains(), checked);
    // Writes 0 into each checked category for every domain.
    return writeMemberships(doc, domains, off, QList<quint8>(off.size(), 0), CategoryText::RemovingProgress);
}

int MoveCategory(CVelmarDoc &doc, int index, bool up)
{
    const int count = static_cast<int>(doc.domains().categories.size());
    if (index < 0 || index >= count)
        return -1;
    // The Edit is opened, and edit.domains() marks it changed, before the end check. That is why a
    // press at either end still marks the document modified.
    CVelmarDoc::Edit edit = doc.edit();
    QStringList &list = edit.domains().categories;
    const int other = up ? index - 1 : index + 1;
    if (other < 0 || other >= count)
        return index;
    // Only the order of the names changes. Membership columns are found by name, so each category
    // keeps its members.
    list.swapItemsAt(index, other);
    return other;
}

} // namespace quintor
