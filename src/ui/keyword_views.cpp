/*
 * Shows a document's keyword lists as tabs, one CKwListView per list, each with a model that reads
 * the document's entries live and a context menu of keyword commands. Each command is an integer
 * id run by runCommand: many open one of the keyword dialogs first, then edit the list through
 * change, which wraps CVelmarDoc::ChangeKeywordList with a progress display and warns when the
 * operation reports a negative count. Selection commands compute rows and select them without
 * touching the document. The model resets when the document reports a change of its list or a new
 * project; CKeywordListsView forwards runCommand to the tab in front.
 */
#include "ui/keyword_views.h"

#include "ui/generator_dlgs.h"
#include "ui/keyword_dialogs.h"

#include "data/document.h"
#include "names/domain_input.h"
#include "names/generators.h"
#include "platform/prompt.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quintor {

namespace {

// Maps an id to a position by its offset from the range's first id; an offset outside order gives
// Anywhere. Example: with first = DeleteContainingChosen + 1 and deleteOrder,
// DeleteContainingChosen + 3 gives offset 2, Anywhere.
KeywordPosition positionOf(int id, int first, const QList<KeywordPosition> &order)
{
    return order.value(id - first, KeywordPosition::Anywhere);
}

} // namespace

CKeywordListModel::CKeywordListModel(const CVelmarDoc &doc, int list, QObject *parent)
    : QAbstractListModel(parent), m_doc(doc), m_list(list)
{
    // Only a change of this model's own list resets it; the reset makes views read the count and
    // every row again.
    connect(&doc, &CVelmarDoc::keywordListChanged, this, [this](int changed) {
        if (changed == m_list) {
            beginResetModel();
            endResetModel();
        }
    });
    // Another project brings other lists; edits of the domain lists leave these alone.
    connect(&doc, &CVelmarDoc::projectChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int CKeywordListModel::rowCount(const QModelIndex &parent) const
{
    // Flat list: a valid parent has no children. The count is read from the document on each call.
    return parent.isValid() ? 0 : static_cast<int>(m_doc.keywordLists().list(m_list).size());
}

QVariant CKeywordListModel::data(const QModelIndex &index, int role) const
{
    // Rows beyond the current count and all other roles give an empty value; the tooltip repeats
    // the entry text.
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return m_doc.keywordLists().list(m_list).entries().at(index.row());
}

CKwListView::CKwListView(CVelmarDoc &doc, int list, QWidget *parent) : QWidget(parent), m_doc(doc), m_list(list)
{
    // Takes the same name as its tab.
    setObjectName(KeywordListName(list));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_model = new CKeywordListModel(doc, list, this);
    m_view = new QListView(this);
    m_view->setModel(m_model);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setUniformItemSizes(true); // a million rows are laid out without measuring each
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_view);
    // Import and export get their paths only through m_chooseFile: save picks a file to write,
    // otherwise one to read; an empty path means the user cancelled.
    m_chooseFile = [this](const QString &title, bool save) {
        const QString filter = QStringLiteral("Text Files (*.txt);;All Files (*)");
        return save ? QFileDialog::getSaveFileName(this, title, QString(), filter)
                    : QFileDialog::getOpenFileName(this, title, QString(), filter);
    };
    buildMenu();
    // For an item view the request's point is in viewport coordinates, hence the mapping from the
    // viewport.
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_menu->popup(m_view->viewport()->mapToGlobal(at)); });
}

void CKwListView::buildMenu()
{
    m_menu = new QMenu(this);
    // Each action is also added to this widget, so its shortcut works while focus is in this view
    // even with the menu closed, and WidgetWithChildrenShortcut keeps the same keys in other tabs
    // from firing here. The id kept as data lets aboutToShow look up the enabled state.
    const auto add = [this](QMenu *menu, int id, const QString &text, const QKeySequence &keys = {}) {
        QAction *a = menu->addAction(text);
        a->setData(id);
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, [this, id] { runCommand(id); });
    };
    add(m_menu, KwCommand::Undo, QStringLiteral("Undo"), QKeySequence::Undo);
    add(m_menu, KwCommand::Redo, QStringLiteral("Redo"), QKeySequence::Redo);
    m_menu->addSeparator();
    add(m_menu, KwCommand::Add, QStringLiteral("Add..."));
    add(m_menu, KwCommand::Import, QStringLiteral("Import..."));
    QMenu *del = m_menu->addMenu(QStringLiteral("Delete"));
    add(del, KwCommand::DeleteSelected, QStringLiteral("Selected"), QKeySequence::Delete);
    add(del, KwCommand::DeleteAll, QStringLiteral("All Entries"));
    add(del, KwCommand::Duplicates, QStringLiteral("Duplicate"));
    add(del, KwCommand::DeleteWordsLess, QStringLiteral("Fewer Words Than..."));
    add(del, KwCommand::DeleteWordsMore, QStringLiteral("More Words Than..."));
    add(del, KwCommand::DeleteWordsEqual, QStringLiteral("Number of Words Equal To..."));
    add(del, KwCommand::DeleteContainingChosen, QStringLiteral("Containing..."));
    QMenu *clean = m_menu->addMenu(QStringLiteral("Clean"));
    add(clean, KwCommand::CleanCharsChosen, QStringLiteral("Characters..."));
    add(clean, KwCommand::CleanTextChosen, QStringLiteral("Words or Text..."));
    add(clean, KwCommand::RepeatedChars, QStringLiteral("Rep. Chars"));
    add(clean, KwCommand::RepeatedSpaces, QStringLiteral("Repeated Spaces"));
    QMenu *select = m_menu->addMenu(QStringLiteral("Select"));
    add(select, KwCommand::SelectAll, QStringLiteral("All Keywords"), QKeySequence::SelectAll);
    add(select, KwCommand::InvertSelection, QStringLiteral("Invert Selection"));
    add(select, KwCommand::SelectWordsChosen, QStringLiteral("On Word Count..."));
    // The four Containing items use consecutive ids from SelectContainingStart; runCommand maps
    // them through cleanOrder to Start, End, Middle and Anywhere.
    add(select, KwCommand::SelectContainingStart, QStringLiteral("Containing at Start..."));
    add(select, KwCommand::SelectContainingStart + 1, QStringLiteral("Containing at End..."));
    add(select, KwCommand::SelectContainingStart + 2, QStringLiteral("Containing in the Middle..."));
    add(select, KwCommand::SelectContainingStart + 3, QStringLiteral("Containing Anywhere..."));
    QMenu *modify = m_menu->addMenu(QStringLiteral("Modify"));
    add(modify, KwCommand::Lowercase, QStringLiteral("Lowercase"));
    add(modify, KwCommand::Uppercase, QStringLiteral("Uppercase"));
    add(modify, KwCommand::FirstLetters, QStringLiteral("First Letters"));
    add(modify, KwCommand::FindReplace, QStringLiteral("Find && Replace..."));
    add(modify, KwCommand::PhraseMatch, QStringLiteral("Phrase Match"));
    add(modify, KwCommand::ExactMatch, QStringLiteral("Exact Match"));
    add(modify, KwCommand::BroadMatch, QStringLiteral("Broad Match"));
    add(modify, KwCommand::AppendChosen, QStringLiteral("Append..."));
    add(modify, KwCommand::Recombine, QStringLiteral("Recombine"));
    QMenu *multiply = m_menu->addMenu(QStringLiteral("Multiply"));
    add(multiply, KwCommand::PhraseMatchMultiply, QStringLiteral("Phrase Match"));
    add(multiply, KwCommand::ExactMatchMultiply, QStringLiteral("Exact Match"));
    add(multiply, KwCommand::BroadMatchMultiply, QStringLiteral("Broad Match"));
    add(multiply, KwCommand::ReplaceMultiply, QStringLiteral("Replace..."));
    add(multiply, KwCommand::AppendMultiplyChosen, QStringLiteral("Append..."));
    add(multiply, KwCommand::Misspell, QStringLiteral("Misspell..."));
    // The last action is the Misspell action, since add appends every action to this widget.
    actions().constLast()->setStatusTip(
        QStringLiteral("Multiply the keyword list by creating misspellings of each keyword phrase"));
    QMenu *sort = m_menu->addMenu(QStringLiteral("Sort"));
    add(sort, KwCommand::SortAscending, QStringLiteral("Alphabetically A-Z"));
    add(sort, KwCommand::SortDescending, QStringLiteral("Alphabetically Z-A"));
    add(sort, KwCommand::SortLengthAscending, QStringLiteral("Phrase Length, Shortest First"));
    add(sort, KwCommand::SortLengthDescending, QStringLiteral("Phrase Length, Longest First"));
    add(sort, KwCommand::SortWordsAscending, QStringLiteral("Word Count, Fewest First"));
    add(sort, KwCommand::SortWordsDescending, QStringLiteral("Word Count, Most First"));
    QMenu *exp = m_menu->addMenu(QStringLiteral("Export"));
    add(exp, KwCommand::ExportFile, QStringLiteral("All to File..."));
    add(exp, KwCommand::ExportCsv, QStringLiteral("All to CSV File..."));
    add(exp, KwCommand::ExportTab, QStringLiteral("All Tab Separated..."));
    add(exp, KwCommand::ExportToList, QStringLiteral("All to Another List..."));
    add(exp, KwCommand::ExportSelectedFile, QStringLiteral("Selected to File..."));
    add(exp, KwCommand::ExportSelectedToList, QStringLiteral("Selected to Another List..."));
    QMenu *copy = m_menu->addMenu(QStringLiteral("Copy"));
    add(copy, KwCommand::CopyAll, QStringLiteral("All"));
    add(copy, KwCommand::CopySelected, QStringLiteral("Selected"), QKeySequence::Copy);
    add(copy, KwCommand::CopySelectedCsv, QStringLiteral("Selected as CSV"));
    add(copy, KwCommand::CopyAllCsv, QStringLiteral("All as CSV"));
    // Enabled states are computed only when the menu opens; runCommand checks commandEnabled again
    // for keyboard use.
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        for (QAction *a : actions())
            a->setEnabled(commandEnabled(a->data().toInt()));
    });
}

KeywordRows CKwListView::selectedRows() const
{
    // The selection model lists rows in the order they were selected, so they are sorted ascending
    // before deletion, export and inversion use them.
    KeywordRows rows;
    for (const QModelIndex &i : m_view->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CKwListView::selectRows(const KeywordRows &rows)
{
    QItemSelection selection;
    // Each row is its own one-row range; ClearAndSelect replaces the previous selection.
    for (int row : rows)
        selection.select(m_model->index(row), m_model->index(row));
    m_view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

bool CKwListView::commandEnabled(int id) const
{
    const CUndoStringArray &list = m_doc.keywordLists().list(m_list);
    // Only undo, redo and the commands on the selection can be disabled; every other id counts as
    // enabled.
    switch (id) {
    case KwCommand::Undo:
        return list.CanUndo();
    case KwCommand::Redo:
        return list.CanRedo();
    case KwCommand::DeleteSelected:
    case KwCommand::ExportSelectedFile:
    case KwCommand::ExportSelectedCsv:
    case KwCommand::ExportSelectedTab:
    case KwCommand::ExportSelectedToList:
    case KwCommand::CopySelected:
    case KwCommand::CopySelectedCsv:
        return m_view->selectionModel()->hasSelection();
    default:
        return true;
    }
}

bool CKwListView::change(const QString &title,
                         const std::function<qsizetype(QStringList &, const KeywordProgress &)> &op)
{
    // op's count comes out through result; a negative count brings the too-many-entries warning.
    // The returned flag is the document's report of a change, not op's count.
    qsizetype result = 0;
    const bool changed = m_doc.ChangeKeywordList(
        m_list, [&](QStringList &l) { result = op(l, KeywordProgressDisplay(title, l.size())); });
    if (result < 0)
        showMessage(KeywordText::tooManyEntries(), Prompt::Warning);
    return changed;
}

bool CKwListView::runCommand(int id)
{
    using namespace KwCommand;
    // The order of the positions in the id ranges of each command group.
    const QList<KeywordPosition> deleteOrder{KeywordPosition::Start, KeywordPosition::End, KeywordPosition::Anywhere,
                                             KeywordPosition::Middle, KeywordPosition::StartOrEnd};
    // cleanOrder has Middle before Anywhere, deleteOrder the reverse; each range must be mapped
    // with its own order or the wrong position is used.
    const QList<KeywordPosition> cleanOrder{KeywordPosition::Start, KeywordPosition::End, KeywordPosition::Middle,
                                            KeywordPosition::Anywhere, KeywordPosition::StartOrEnd};
    // A disabled command does nothing but still returns true; undo and redo pass whatever their
    // state.
    if (!commandEnabled(id) && id != Undo && id != Redo)
        return true;
    switch (id) {
    case Undo:
        m_doc.UndoKeywordList(m_list);
        return true;
    case Redo:
        m_doc.RedoKeywordList(m_list);
        return true;
    case Add: {
        // No positions, so the position combo is hidden.
        CMultipleRowEntryDlg dlg(KeywordText::AddCaption, KeywordText::AddPrompt, {}, std::nullopt, this);
        if (dlg.exec() != QDialog::Accepted)
            return true;
        // Split with SplitKeywordText's single-argument form from the whole text, not through
        // words(), which passes true as well.
        const QStringList entries = SplitKeywordText(dlg.text());
        change(KeywordText::ExtractingData,
               [&](QStringList &l, const KeywordProgress &) { return AddKeywords(l, entries); });
        return true;
    }
    case Import: {
        const QString path = m_chooseFile(KeywordText::ImportTitle, false);
        if (path.isEmpty())
            return true;
        // A read error is shown, and the list stays as it was.
        const NamesFile file = ReadNamesFile(path);
        if (!file.error.isEmpty()) {
            showMessage(file.error, Prompt::Error);
            return true;
        }
        const QStringList entries = SplitKeywordText(file.text);
        change(KeywordText::ExtractingData,
               [&](QStringList &l, const KeywordProgress &) { return AddKeywords(l, entries); });
        return true;
    }
    case DeleteSelected: {
        // Rows are taken before the change, sorted, from the list as it is now.
        const KeywordRows rows = selectedRows();
        change(KeywordText::RemovingEntries,
               [&](QStringList &l, const KeywordProgress &) { return DeleteKeywordRows(l, rows); });
        return true;
    }
    case DeleteAll:
        change(KeywordText::RemovingEntries, [](QStringList &l, const KeywordProgress &) {
            // Returns how many entries were removed, so result is never negative here.
            const qsizetype n = l.size();
            l.clear();
            return n;
        });
        return true;
    case Duplicates: {
        // removed is set inside op, so it holds the count only after change returns; zero brings
        // the no-duplicates message.
        qsizetype removed = 0;
        change(KeywordText::TrimmingEntries,
               [&](QStringList &l, const KeywordProgress &p) { return removed = RemoveDuplicateKeywords(l, p); });
        showMessage(removed == 0 ? KeywordText::NoDuplicates : KeywordText::duplicatesRemoved(removed));
        return true;
    }
    case DeleteWordsLess:
        deleteByWordCount(WordCountCompare::LessThan);
        return true;
    case DeleteWordsMore:
        deleteByWordCount(WordCountCompare::MoreThan);
        return true;
    case DeleteWordsEqual:
        deleteByWordCount(WordCountCompare::EqualTo);
        return true;
    case DeleteWordsChosen:
        deleteByWordCount(std::nullopt);
        return true;
    case RepeatedChars:
        // Runs only on Yes; No and Cancel both leave the list.
        if (askQuestion(KeywordText::RepeatedCharsQuestion, Prompt::YesNoCancel) == Prompt::Yes)
            change(KeywordText::RemovingDuplicateCharacters,
                   [](QStringList &l, const KeywordProgress &p) { return RemoveRepeatedCharacters(l, p); });
        return true;
    case RepeatedSpaces:
        change(KeywordText::RemovingDuplicateSpaces,
               [](QStringList &l, const KeywordProgress &p) { return RemoveRepeatedSpaces(l, p); });
        return true;
    case SelectWordsChosen:
        selectByWordCount(std::nullopt);
        return true;
    // These three ids preset the compare mode, which the dialog still shows for change.
    case SelectWordsChosen + 1:
        selectByWordCount(WordCountCompare::MoreThan);
        return true;
    case SelectWordsChosen + 2:
        selectByWordCount(WordCountCompare::LessThan);
        return true;
    case SelectWordsChosen + 3:
        selectByWordCount(WordCountCompare::EqualTo);
        return true;
    case SelectAll:
        m_view->selectAll();
        return true;
    case KwCommand::InvertSelection:
        // The list size lets rows after the last selected one be included.
        selectRows(quintor::InvertSelection(selectedRows(), m_doc.keywordLists().list(m_list).size()));
        return true;
    // ExportFile + 1 runs the same line export. Lines are joined with CRLF on every platform; CSV
    // uses a comma and a space, tab export a tab.
    case ExportFile:
    case ExportFile + 1:
        exportToFile(false, u"\r\n");
        return true;
    case ExportCsv:
        exportToFile(false, u", ");
        return true;
    case ExportTab:
        exportToFile(false, u"\t");
        return true;
    case ExportSelectedFile:
        exportToFile(true, u"\r\n");
        return true;
    case ExportSelectedCsv:
        exportToFile(true, u", ");
        return true;
    case ExportSelectedTab:
        exportToFile(true, u"\t");
        return true;
    case ExportToList:
        exportToList(false);
        return true;
    case ExportSelectedToList:
        exportToList(true);
        return true;
    case CopyAll:
    // CopyAll + 3 also copies the whole list as lines.
    case CopyAll + 3:
        copyToClipboard(false, u"\r\n");
        return true;
    case CopySelected:
        copyToClipboard(true, u"\r\n");
        return true;
    case CopySelectedCsv:
        copyToClipboard(true, u",");
        return true;
    case CopyAllCsv:
        copyToClipboard(false, u", ");
        return true;
    case Lowercase:
    case Uppercase:
    case FirstLetters: {
        // The three ids share one case pass; neither Lowercase nor Uppercase means FirstLetters.
        const KeywordCase kase = id == Lowercase   ? KeywordCase::Lower
                                 : id == Uppercase ? KeywordCase::Upper
                                                   : KeywordCase::FirstLetters;
        change(KeywordText::ChangingCase,
               [kase](QStringList &l, const KeywordProgress &p) { return ChangeKeywordCase(l, kase, p); });
        return true;
    }
    case KwCommand::Misspell: {
        CMisspellDlg dlg(this);
        // An accepted dialog with no kind chosen changes nothing.
        if (dlg.exec() != QDialog::Accepted || dlg.kinds() == 0)
            return true;
        const unsigned kinds = dlg.kinds();
        change(QStringLiteral("Creating Misspelled Words..."),
               [kinds](QStringList &l, const KeywordProgress &p) { return AddMisspellings(l, kinds, p); });
        return true;
    }
    case FindReplace:
    case KwCommand::ReplaceMultiply: {
        CSearchReplaceDlg dlg(this);
        if (dlg.exec() != QDialog::Accepted)
            return true;
        // Both texts are copied out before change; inside, id chooses between in-place replacement
        // and ReplaceMultiply.
        const QString find = dlg.findText(), replacement = dlg.replaceText();
        change(KeywordText::SearchReplace, [&](QStringList &l, const KeywordProgress &p) {
            return id == FindReplace ? FindAndReplace(l, find, replacement, p)
                                     : quintor::ReplaceMultiply(l, find, replacement, p);
        });
        return true;
    }
    case SortAscending:
    case SortAscending + 5:
    case SortDescending:
    case SortLengthAscending:
    case SortLengthDescending:
    case SortWordsAscending:
    case SortWordsDescending: {
        // Both directions of a kind share one KeywordSort; SortAscending, SortAscending + 5 and
        // SortDescending fall to Alphabetical. Returning the size keeps result non-negative, so
        // sorting never warns.
        const KeywordSort by = id == SortLengthAscending || id == SortLengthDescending ? KeywordSort::Length
                               : id == SortWordsAscending || id == SortWordsDescending ? KeywordSort::WordCount
                                                                                       : KeywordSort::Alphabetical;
        const bool descending = id == SortDescending || id == SortLengthDescending || id == SortWordsDescending;
        change(KeywordText::ConvertingList, [&](QStringList &l, const KeywordProgress &) {
            SortKeywords(l, by, descending);
            return l.size();
        });
        return true;
    }
    case PhraseMatch:
    case ExactMatch:
    case ExactMatchGoogle:
    case BroadMatch:
    case PhraseMatchMultiply:
    case ExactMatchMultiply:
    case ExactMatchMultiply + 10:
    case BroadMatchMultiply: {
        // Phrase and Broad each have a plain and a Multiply id; every other id of this group falls
        // to Exact. Example: ExactMatchMultiply + 10 gives Exact, with multiply true.
        const KeywordWrap wrap = id == PhraseMatch || id == PhraseMatchMultiply ? KeywordWrap::Phrase
                                 : id == BroadMatch || id == BroadMatchMultiply ? KeywordWrap::Broad
                                                                                : KeywordWrap::Exact;
        const bool multiply = id == PhraseMatchMultiply || id == ExactMatchMultiply || id == ExactMatchMultiply + 10 ||
                              id == BroadMatchMultiply;
        change(KeywordText::WrappingData,
               [&](QStringList &l, const KeywordProgress &p) { return WrapKeywords(l, wrap, multiply, p); });
        return true;
    }
    case AppendChosen:
        // nullopt lets the dialog show the remembered position; the Start and End ids preset it.
        append(std::nullopt, false);
        return true;
    case AppendStart:
        append(KeywordPosition::Start, false);
        return true;
    case AppendEnd:
        append(KeywordPosition::End, false);
        return true;
    case AppendMultiplyChosen:
        append(std::nullopt, true);
        return true;
    case AppendMultiplyChosen + 1:
        append(KeywordPosition::Start, true);
        return true;
    case AppendMultiplyChosen + 2:
        append(KeywordPosition::End, true);
        return true;
    case Recombine:
        change(KeywordText::CombiningWords,
               [](QStringList &l, const KeywordProgress &p) { return RecombineKeywords(l, p); });
        return true;
    default:
        break;
    }
    // The range commands come after the switch: the Chosen id opens with the remembered position,
    // and the five ids after it preset one through deleteOrder.
    if (id >= DeleteContainingChosen && id <= DeleteContainingChosen + 5) {
        deleteContaining(id == DeleteContainingChosen
                             ? std::nullopt
                             : std::optional(positionOf(id, DeleteContainingChosen + 1, deleteOrder)));
        return true;
    }
    // Both clean ranges map through cleanOrder from their first id; 2139, the third id of this
    // range, gives offset 2, Middle.
    if (id == CleanCharsChosen || (id >= 2137 && id <= 2141)) {
        cleanCharacters(id == CleanCharsChosen ? std::nullopt : std::optional(positionOf(id, 2137, cleanOrder)));
        return true;
    }
    if (id == CleanTextChosen || (id >= 2142 && id <= 2146)) {
        cleanText(id == CleanTextChosen ? std::nullopt : std::optional(positionOf(id, 2142, cleanOrder)));
        return true;
    }
    if (id >= SelectContainingStart && id <= SelectContainingStart + 3) {
        // Offsets 0 to 3 give Start, End, Middle and Anywhere; the range check keeps at() within
        // cleanOrder.
        selectContaining(cleanOrder.at(id - SelectContainingStart));
        return true;
    }
    // False means no branch here handles the id.
    return false;
}

void CKwListView::deleteByWordCount(std::optional<WordCountCompare> compare)
{
    CNumberSelectionDlg dlg(KeywordText::DeleteWordCountCaption, KeywordText::DeleteWordCountPrompt, compare, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The dialog's compare and number are read inside the callback after exec has returned; dlg
    // lives until this function ends, which outlasts the call to change.
    change(KeywordText::RemovingEntries, [&](QStringList &l, const KeywordProgress &p) {
        return DeleteByWordCount(l, dlg.compare(), dlg.number(), p);
    });
}

void CKwListView::selectByWordCount(std::optional<WordCountCompare> compare)
{
    CNumberSelectionDlg dlg(KeywordText::SelectWordCountCaption, KeywordText::SelectWordCountPrompt, compare, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // Selection only; the document is not touched.
    selectRows(SelectByWordCount(m_doc.keywordLists().list(m_list).entries(), dlg.compare(), dlg.number()));
}

void CKwListView::deleteContaining(std::optional<KeywordPosition> position)
{
    const QList<KeywordPosition> all{KeywordPosition::Start, KeywordPosition::End, KeywordPosition::Middle,
                                     KeywordPosition::Anywhere, KeywordPosition::StartOrEnd};
    // All five positions are offered; a given position presets the combo, otherwise the remembered
    // one is shown.
    CMultipleRowEntryDlg dlg(KeywordText::DeleteContainingCaption, KeywordText::WordsPrompt, all, position, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const QStringList words = dlg.words();
    change(KeywordText::RemovingEntries,
           [&](QStringList &l, const KeywordProgress &p) { return DeleteContaining(l, words, dlg.position(), p); });
}

void CKwListView::cleanCharacters(std::optional<KeywordPosition> position)
{
    CRemoveCharsDlg dlg(position, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The set is taken once after exec, so the whole pass uses the same characters.
    const QString set = dlg.characterSet();
    change(KeywordText::RemovingCharacters,
           [&](QStringList &l, const KeywordProgress &p) { return RemoveCharacters(l, set, dlg.position(), p); });
}

void CKwListView::cleanText(std::optional<KeywordPosition> position)
{
    const QList<KeywordPosition> all{KeywordPosition::Start, KeywordPosition::End, KeywordPosition::Middle,
                                     KeywordPosition::Anywhere, KeywordPosition::StartOrEnd};
    // The same five positions as deleteContaining; only the caption and the operation differ.
    CMultipleRowEntryDlg dlg(KeywordText::CleanContainingCaption, KeywordText::WordsPrompt, all, position, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const QStringList words = dlg.words();
    change(KeywordText::CleaningEntries,
           [&](QStringList &l, const KeywordProgress &p) { return RemoveSubstrings(l, words, dlg.position(), p); });
}

void CKwListView::selectContaining(KeywordPosition position)
{
    // No positions are offered: the position comes from the command id and is passed on as it is,
    // not read from the dialog.
    CMultipleRowEntryDlg dlg(KeywordText::SelectContainingCaption, KeywordText::WordsPrompt, {}, position, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    selectRows(SelectContaining(m_doc.keywordLists().list(m_list).entries(), dlg.words(), position));
}

void CKwListView::append(std::optional<KeywordPosition> position, bool multiply)
{
    // Only Start and End are offered, so a remembered Middle or Anywhere opens as Start.
    CMultipleRowEntryDlg dlg(KeywordText::AppendCaption, KeywordText::AppendPrompt,
                             {KeywordPosition::Start, KeywordPosition::End}, position, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const QStringList words = dlg.words();
    change(KeywordText::AppendingWords, [&](QStringList &l, const KeywordProgress &p) {
        return AppendWords(l, words, dlg.position(), multiply, p);
    });
}

void CKwListView::exportToFile(bool selectedOnly, QStringView separator)
{
    const QString path = m_chooseFile(KeywordText::ExportTitle, true);
    if (path.isEmpty())
        return;
    const KeywordRows rows = selectedRows();
    // With selectedOnly the sorted rows pick the entries; otherwise null passes the whole list.
    const QString text =
        JoinKeywords(m_doc.keywordLists().list(m_list).entries(), selectedOnly ? &rows : nullptr, separator);
    QString error;
    // The failure comes back as text and is shown with the path.
    if (!WriteKeywordFile(path, text, &error))
        showMessage(QStringLiteral("Could not write %1: %2").arg(path, error), Prompt::Error);
}

void CKwListView::exportToList(bool selectedOnly)
{
    CCopyToListDlg dlg(this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const int target = dlg.chosenList();
    // No list chosen, or the list itself, ends without change.
    if (target < 0 || target == m_list)
        return;
    const KeywordRows rows = selectedRows();
    const QStringList &entries = m_doc.keywordLists().list(m_list).entries();
    QStringList copied;
    if (selectedOnly) {
        // value() gives an empty string for a row beyond the list.
        for (int row : rows)
            copied << entries.value(row);
    } else {
        copied = entries;
    }
    // The target is changed directly through the document, with no progress display and no
    // too-many-entries warning.
    m_doc.ChangeKeywordList(target, [&](QStringList &l) { AddKeywords(l, copied); });
}

void CKwListView::copyToClipboard(bool selectedOnly, QStringView separator)
{
    const KeywordRows rows = selectedRows();
    // The same joining as exportToFile, but into the clipboard; since the rows are sorted, the
    // copied order follows the list.
    QGuiApplication::clipboard()->setText(
        JoinKeywords(m_doc.keywordLists().list(m_list).entries(), selectedOnly ? &rows : nullptr, separator));
}

CKeywordListsView::CKeywordListsView(CVelmarDoc &doc, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    // The tab index equals the list index, which setCurrentList relies on.
    for (int i = 0; i < kKeywordListCount; ++i) {
        auto *view = new CKwListView(doc, i, m_tabs);
        m_views << view;
        m_tabs->addTab(view, KeywordListName(i));
    }
    layout->addWidget(m_tabs);
}

CKwListView *CKeywordListsView::currentView() const
{
    return qobject_cast<CKwListView *>(m_tabs->currentWidget());
}

void CKeywordListsView::setCurrentList(int list)
{
    // An out-of-range list is ignored, and the current tab stays.
    if (list >= 0 && list < m_views.size())
        m_tabs->setCurrentIndex(list);
}

bool CKeywordListsView::runCommand(int id)
{
    CKwListView *view = currentView();
    // False when there is no current tab as well as for ids the view does not handle.
    return view && view->runCommand(id);
}

} // namespace quintor
