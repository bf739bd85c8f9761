#pragma once

#include "data/keyword_lists.h"
#include "ui/keyword_dialogs.h"

#include <QAbstractListModel>
#include <QWidget>

#include <functional>
#include <optional>

class QListView;
class QMenu;
class QTabWidget;

namespace quintor {

class CVelmarDoc;

// The commands of a keyword list view, by their ids.
namespace KwCommand {
enum : int {
    Add = 2118,
    Import = 2119,
    DeleteSelected = 2120,
    DeleteAll = 2121,
    Duplicates = 2122,
    DeleteWordsLess = 2123,
    DeleteWordsMore = 2124,
    DeleteWordsEqual = 2125,
    DeleteWordsChosen = 2126,
    DeleteContainingChosen = 2127, // 2128 start, 2129 end, 2130 anywhere, 2131 middle, 2132 start or end
    CleanCharsChosen = 2133,       // 2137 start, 2138 end, 2139 middle, 2140 anywhere, 2141 start or end
    CleanTextChosen = 2134,        // 2142 start, 2143 end, 2144 middle, 2145 anywhere, 2146 start or end
    RepeatedChars = 2135,
    RepeatedSpaces = 2136,
    SelectWordsChosen = 2147,     // 2148 more, 2149 less, 2150 equal
    SelectContainingStart = 2151, // 2152 end, 2153 middle, 2154 anywhere
    SelectAll = 2155,
    InvertSelection = 2156,
    ExportFile = 2157, // also 2158
    ExportCsv = 2159,
    ExportToList = 2160,
    ExportTab = 2161,
    ExportSelectedFile = 2162,
    ExportSelectedCsv = 2163,
    ExportSelectedToList = 2164,
    ExportSelectedTab = 2165,
    CopyAll = 2166, // also 2169
    CopySelected = 2167,
    CopySelectedCsv = 2168,
    CopyAllCsv = 2170,
    Lowercase = 2173,
    Uppercase = 2174,
    FirstLetters = 2175,
    ExactMatchGoogle = 2176,
    FindReplace = 2177,
    SortAscending = 2178, // also 2183
    AppendChosen = 2179,
    PhraseMatchMultiply = 2180,
    ExactMatchMultiply = 2181, // also 2191
    BroadMatchMultiply = 2182,
    SortDescending = 2184,
    SortLengthAscending = 2185,
    SortLengthDescending = 2186,
    SortWordsAscending = 2187,
    SortWordsDescending = 2188,
    ReplaceMultiply = 2189,
    Misspell = 2190,
    AppendMultiplyChosen = 2192, // 2193 start, 2194 end
    Recombine = 2195,
    PhraseMatch = 2196,
    ExactMatch = 2197,
    BroadMatch = 2198,
    AppendStart = 2199,
    AppendEnd = 2200,
    Undo = 57643,
    Redo = 57644,
};
}

// One keyword list of the document, row by row.
class CKeywordListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    CKeywordListModel(const CVelmarDoc &doc, int list, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    int list() const { return m_list; }

private:
    const CVelmarDoc &m_doc;
    int m_list;
};

// One keyword list with the toolkit's commands. Every command runs on the whole list or, where
// it says so, on the selected rows; long ones show the progress window through the prompt.
class CKwListView : public QWidget
{
    Q_OBJECT

public:
    CKwListView(CVelmarDoc &doc, int list, QWidget *parent = nullptr);

    int list() const { return m_list; }
    QListView *listView() const { return m_view; }
    // Runs a command by id; false when the id is not one of this view's.
    bool runCommand(int id);
    // Whether a command can run now (undo and redo need a state to go to, the selected-row
    // commands a selection).
    bool commandEnabled(int id) const;
    KeywordRows selectedRows() const;
    void selectRows(const KeywordRows &rows);
    // The view's commands, grouped as the menu shows them; each action's data is its id.
    QMenu *commandMenu() const { return m_menu; }

    // Where files are chosen (export: save is true); tests answer without a file dialog.
    using FileChooser = std::function<QString(const QString &title, bool save)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

private:
    bool change(const QString &title, const std::function<qsizetype(QStringList &, const KeywordProgress &)> &op);
    void deleteContaining(std::optional<KeywordPosition> position);
    void cleanCharacters(std::optional<KeywordPosition> position);
    void cleanText(std::optional<KeywordPosition> position);
    void deleteByWordCount(std::optional<WordCountCompare> compare);
    void selectByWordCount(std::optional<WordCountCompare> compare);
    void selectContaining(KeywordPosition position);
    void append(std::optional<KeywordPosition> position, bool multiply);
    void exportToFile(bool selectedOnly, QStringView separator);
    void exportToList(bool selectedOnly);
    void copyToClipboard(bool selectedOnly, QStringView separator);
    void buildMenu();

    CVelmarDoc &m_doc;
    int m_list;
    CKeywordListModel *m_model = nullptr;
    QListView *m_view = nullptr;
    QMenu *m_menu = nullptr;
    FileChooser m_chooseFile;
};

// The Keywords mode's lists: the five keyword lists of the document, one tab each.
class CKeywordListsView : public QWidget
{
    Q_OBJECT

public:
    explicit CKeywordListsView(CVelmarDoc &doc, QWidget *parent = nullptr);
    CKwListView *listView(int list) const { return m_views.value(list); }
    CKwListView *currentView() const;
    void setCurrentList(int list);
    // Runs a command on the list in front; false when it is not a keyword list command.
    bool runCommand(int id);
    QTabWidget *tabs() const { return m_tabs; }

private:
    QTabWidget *m_tabs = nullptr;
    QList<CKwListView *> m_views;
};

} // namespace quintor
