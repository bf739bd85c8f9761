// The category commands of the domain list: memberships of the selected domains, the editor
// of one category's members and the order of the category names.

#include "ui/main_window.h"

#include "data/categories.h"
#include "data/document.h"
#include "ui/category_dlgs.h"

#include <QInputDialog>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>

namespace quintor {

// Builds the category commands and the find command. Each entry holds an id, a status text with a
// second line after the newline, the handler, an enabled test and the menu wording. EditCategories
// and CategorizeSelection run the same handler.
std::vector<CMainFrame::Command> CMainFrame::categoryCommands()
{
    // The three selection commands are enabled only in DomainManager mode with a non-empty
    // selection. A null selection model disables them rather than being dereferenced.
    auto selected = [this] {
        return m_doc->workingMode() == DomainManager && m_domainList->selectionModel() &&
               m_domainList->selectionModel()->hasSelection();
    };
    auto managerMode = [this] { return m_doc->workingMode() == DomainManager; };
    return {
        {Cmd::EditCategories, QStringLiteral("Edit the categories of the selected domains\nEdit Categories"),
         [this] { OnCategorizeSelection(false); }, selected, QStringLiteral("Edit Domain &Categories...")},
        {Cmd::CategorizeSelection, QStringLiteral("Add the selected domains to categories\nCategorize"),
         [this] { OnCategorizeSelection(false); }, selected, QStringLiteral("Categori&ze Selection...")},
        {Cmd::UncategorizeSelection, QStringLiteral("Remove the selected domains from categories\nUncategorize"),
         [this] { OnCategorizeSelection(true); }, selected, QStringLiteral("&Uncategorize Selection...")},
        {Cmd::CategoryEditor, QStringLiteral("Manage the domains of one category\nCategory Editor"),
         [this] { OnCategoryEditor(); }, managerMode, QStringLiteral("Domain Category &Editor...")},
        {Cmd::ReorderCategories, QStringLiteral("Change the order of the categories\nReorder"),
         [this] { OnReorderCategories(); }, managerMode, QStringLiteral("&Reorder Categories...")},
        {Cmd::FindInList, QStringLiteral("Find a domain in the list\nFind"), [this] { OnFindInList(); },
         [this] {
             // The find command follows the finder list when finderActive() is true, and the
             // domain list otherwise. It is enabled outside Keywords mode only when that list has
             // a model with at least one row.
             const QTableView *list = finderActive() ? m_finderList : m_domainList;
             return m_doc->workingMode() != Keywords && list->model() && list->model()->rowCount() > 0;
         },
         QStringLiteral("&Find...")},
    };
}

void CMainFrame::OnFindInList()
{
    QTableView *list = finderActive() ? m_finderList : m_domainList;
    QAbstractItemModel *model = list->model();
    if (!model || model->rowCount() == 0)
        return;
    int domainColumn = -1;
    // The loop stops at the first header that matches, so if two columns are headed "Domain" the
    // leftmost one is searched.
    for (int c = 0; c < model->columnCount() && domainColumn < 0; ++c) {
        if (model->headerData(c, Qt::Horizontal).toString().compare(QStringLiteral("Domain"), Qt::CaseInsensitive) == 0)
            domainColumn = c;
    }
    if (domainColumn < 0)
        return;
    QInputDialog ask(this);
    ask.setObjectName(QStringLiteral("FindTextDlg"));
    ask.setWindowTitle(CategoryText::FindCaption);
    ask.setLabelText(QStringLiteral("Find:"));
    if (ask.exec() != QDialog::Accepted)
        return;
    // Surrounding spaces are dropped, so input of only spaces ends the search as a cancel would.
    const QString text = ask.textValue().trimmed();
    if (text.isEmpty())
        return;
    // Takes the smallest row among the selected rows; for example, rows 7 and 3 selected give 3.
    // The value stays -1 when nothing is selected.
    int firstSelected = -1;
    for (const QModelIndex &index : list->selectionModel()->selectedRows())
        firstSelected = firstSelected < 0 ? index.row() : std::min(firstSelected, index.row());
    const int row =
        FindListItem([model, domainColumn](int r) { return model->index(r, domainColumn).data().toString(); },
                     model->rowCount(), text, firstSelected);
    // A negative row from FindListItem means no match; the search text is echoed back in the
    // notice.
    if (row < 0) {
        showNotice(QStringLiteral("\"%1\" was not found in the list").arg(text));
        return;
    }
    const QModelIndex found = model->index(row, domainColumn);
    // ClearAndSelect with Rows replaces any earlier selection with the whole found row and makes
    // it current.
    list->selectionModel()->setCurrentIndex(found, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->scrollTo(found);
}

// With one domain and remove false, the dialog starts with that domain's current categories
// checked, and its result replaces the whole set. With several domains, or with remove true, the
// dialog starts unchecked. The checked categories are then only added or only removed, and other
// memberships stay as they were.
void CMainFrame::OnCategorizeSelection(bool remove)
{
    const QStringList names = selectedDomainNames();
    if (names.isEmpty())
        return;
    const CDomainManagerData &table = m_doc->domains();
    const QStringList categories = EditableCategories(table);
    // One domain shows and sets all of its memberships; several only gain (or lose) the
    // checked ones.
    if (!remove && names.size() == 1) {
        const QString &domain = names.first();
        // The row found for the domain name goes straight to CategoriesOfRow to pre-check the
        // dialog.
        CDomainCatDlg dialog(categories, CategoriesOfRow(table, table.FindDomainRow(domain)),
                             CategoryText::OneDomainPrompt.arg(domain), domain, this);
        if (dialog.exec() == QDialog::Accepted)
            SetDomainCategories(*m_doc, domain, dialog.checkedCategories());
        return;
    }
    // No categories are pre-checked and no single domain is named, because the choice applies to
    // every selected name.
    CDomainCatDlg dialog(categories, {}, remove ? CategoryText::UncategorizePrompt : CategoryText::CategorizePrompt,
                         QString(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (remove)
        RemoveDomainsFromCategories(*m_doc, names, dialog.checkedCategories());
    else
        AddDomainsToCategories(*m_doc, names, dialog.checkedCategories());
}

void CMainFrame::OnCategoryEditor()
{
    // The dialog works on the document itself. The result of exec() is ignored, so any change
    // comes from the dialog.
    CDomGroupEditorDlg dialog(*m_doc, this);
    dialog.exec();
}

void CMainFrame::OnReorderCategories()
{
    CCatOrganizerDlg dialog(*m_doc, this);
    dialog.exec();
    // A press that moved nothing still counts as a change of the order.
    if (dialog.wasPressed())
        m_doc->setModified();
}

} // namespace quintor
