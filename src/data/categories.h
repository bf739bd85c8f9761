#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

#include "data/domain_table.h"

namespace quintor {

class CVelmarDoc;

// The filter name that shows every row; the first default category stands for it.
inline const QString kAllDomainsFilter = QStringLiteral("all domains");

// Texts of the category commands.
namespace CategoryText {
inline const QString DialogCaption = QStringLiteral("Domain Categories");
// %1 is the domain.
inline const QString OneDomainCaption = QStringLiteral("%1 : Edit Categories");
inline const QString OneDomainPrompt =
    QStringLiteral("Please check or uncheck the boxes to add or remove \"%1\" from different categories.");
inline const QString CategorizePrompt = QStringLiteral(
    "Please select the categories to add the highlighted domains to. Note that this simply allows you to add multiple "
    "domains to multiple categories. This will not affect the status of categories left unchecked.");
inline const QString UncategorizePrompt = QStringLiteral(
    "Please select the categories to remove the highlighted domains from. Note that this simply allows you to remove "
    "multiple domains from multiple categories. This will not affect the status of categories left unchecked.");
inline const QString SettingProgress = QStringLiteral("Setting Categories For Selected Domains");
inline const QString RemovingProgress = QStringLiteral("Removing Categories For Selected Domains");
inline const QString EditorCaption = QStringLiteral("Domain Category Editor");
inline const QString ReorderCaption = QStringLiteral("Reorder Domain Categories");
inline const QString FindCaption = QStringLiteral("Find Text");
} // namespace CategoryText

// True for "all domains" in any A-Z case.
bool IsAllDomains(QStringView name);

// The category list without "all domains", in list order: what the category dialogs offer.
QStringList EditableCategories(const CDomainManagerData &table);
// The entry of the category list equal to name (A-Z case-folded), or empty.
QString FindCategory(const CDomainManagerData &table, QStringView name);

// Whether the row belongs to the category: its membership byte is non-zero. "all domains"
// holds every row.
bool IsCategoryMember(const CDomainManagerData &table, int row, const QString &category);
// The editable categories the row belongs to, in list order.
QStringList CategoriesOfRow(const CDomainManagerData &table, int row);

// The display list follows the current filter. SetCurrentFilter changes it: false for an
// empty name or the current one (nothing changes); a category fills the display list with
// its members in row order; any other name is applied by ApplyFilter.
bool SetCurrentFilter(CDomainManagerData &table, const QString &name);
// Rebuilds the display list for the current filter, rows in row order: "all domains", then a
// category of the list, then a letter filter ("Alpha Q": names starting with q or Q; "Alpha
// #": names starting with a digit). False, with an empty list, when no rule matches.
bool ApplyFilter(CDomainManagerData &table);

// Whether ApplyFilter has a rule for the name: "all domains", a category or a letter filter.
bool IsFilterName(const CDomainManagerData &table, const QString &name);

// The alphabet gallery: items 0-25 the letters, 26 the digits, 27 every domain.
inline constexpr int kAlphabetItemCount = 28;
QString AlphabetFilterName(int item);
QString AlphabetFilterTooltip(int item);

// Find in a list (the domain list or the Domain Finder list): the position of the item whose
// "Domain" text (domainAt(position)) equals the trimmed text (A-Z case-folded), searched from
// the top; failing that, of the first item containing it (case-insensitive) after the first
// selected position (-1: none), wrapping round to the top. -1 when nothing matches or the
// text is blank.
int FindListItem(const std::function<QString(int)> &domainAt, int count, const QString &text, int firstSelected);

// Membership commands. Each finds the rows by their "Domain" text, writes the membership
// bytes, shows a cancellable progress above 100 domains, applies the filter again and marks
// the document modified when a row was written; the result is the number of rows written.
//
// One domain's categories as the dialog left them: every editable category is written, 1 for
// the checked ones and 0 for the others.
int SetDomainCategories(CVelmarDoc &doc, const QString &domain, const QStringList &checked);
// Adds every domain to each checked category; other memberships stay.
int AddDomainsToCategories(CVelmarDoc &doc, const QStringList &domains, const QStringList &checked);
// Removes every domain from each checked category; other memberships stay.
int RemoveDomainsFromCategories(CVelmarDoc &doc, const QStringList &domains, const QStringList &checked);

// The reorder dialog's buttons: swaps the category at index with the one above (up) or below.
// The index the name stands at afterwards (unchanged at either end), or -1 for an index out
// of range. A press marks the document modified even when nothing could move.
int MoveCategory(CVelmarDoc &doc, int index, bool up);

} // namespace quintor
