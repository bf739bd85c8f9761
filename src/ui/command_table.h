#pragma once

#include <QHash>
#include <QKeySequence>
#include <QString>

#include <functional>
#include <vector>

namespace quintor {

// Command identifiers of the main window and the panes it hosts.
namespace Cmd {
inline constexpr int NewProject = 2201;
inline constexpr int OpenProject = 2202;
inline constexpr int FileNew = 57600;
inline constexpr int FileOpen = 57601;
inline constexpr int FileSave = 57603;
inline constexpr int FileSaveAs = 57604;
inline constexpr int AppExit = 57665;
inline constexpr int SendToTray = 1430;
inline constexpr int RestoreWindow = 401;
inline constexpr int TrayExit = 1431;
inline constexpr int QuickHelp = 2203;
inline constexpr int HideHelp = 2204;
inline constexpr int ShowHelp = 2205;
inline constexpr int TogglePad = 32813;
inline constexpr int EditUndo = 57643;
inline constexpr int SearchInGoogle = 2210;
inline constexpr int SearchInYahoo = 2211;
inline constexpr int SearchInBing = 2212;
inline constexpr int ToggleQueue = 32814;
inline constexpr int ChangeLog = 32917;
inline constexpr int StopAll = 32799;
inline constexpr int StopAllFinder = 32821;
inline constexpr int PopWhois = 32915;
inline constexpr int WhoisConfig = 32853;
inline constexpr int WhoisSetupTld = 32851;
inline constexpr int WhoisSetupServer = 32852;
inline constexpr int SetupAlerts = 32849;
inline constexpr int GeneralSettings = 2208;
inline constexpr int TagEmails = 32860;
inline constexpr int InvalidIps = 32872;
inline constexpr int AddSelectedToManager = 2220;
inline constexpr int CreateFromKeywords = 32777;
inline constexpr int Misspell = 2190; // the keyword list in front, multiplied by its typing mistakes
inline constexpr int KeyboardShortcuts = 2230;
// Copies and exports of the domain list's rows.
inline constexpr int CopyAllRowsCsv = 1454;
inline constexpr int CopySelectedRowsCsv = 1455;
inline constexpr int CopyAllRowsChosenColumns = 1465;
inline constexpr int CopySelectedRowsChosenColumns = 1466;
inline constexpr int CopySelectedRowsTab = 1498;
inline constexpr int CopyAllRowsTab = 1499;
inline constexpr int ExportAllCsv = 2159;
inline constexpr int ExportSelectedCsv = 2163;
inline constexpr int ExportSelectedNames = 32922;
inline constexpr int ExportAllNames = 32923;
inline constexpr int ExportSelectedRawWhois = 32909;
inline constexpr int ExportAllRawWhois = 32910;
inline constexpr int UserGuide = 2231;
inline constexpr int AppAbout = 57664;
inline constexpr int CreateFromTemplates = 32778;
inline constexpr int AddAvailableToManager = 2221;
inline constexpr int SetupAutoscan = 32850;
inline constexpr int AddDomainsFinder = 32815;
inline constexpr int CheckSelectedFinder = 32817;
inline constexpr int CheckAllFinder = 32818;
inline constexpr int DeleteAllFinder = 32820;
inline constexpr int ImportDomainsFinder = 32816;
inline constexpr int DeleteSelectedFinder = 32819;
inline constexpr int DeleteAvailableFinder = 32937;
inline constexpr int CopyAvailableFinder = 32927;
inline constexpr int AddToDomainPad = 32826;
inline constexpr int CopySelectedNames = 32862;
inline constexpr int CopyAllNames = 32863;
inline constexpr int AddDomainsManager = 32775;
inline constexpr int ImportDomainsManager = 32776;
inline constexpr int SetDataStorePath = 2116;
inline constexpr int ToggleDatePicker = 32874;
// The domain list.
inline constexpr int ViewFirst = 32800; // the ten views are 32800..32809
inline constexpr int ViewLast = 32809;
inline constexpr int ConfigureColumns = 32810;
inline constexpr int Columns = 1452;
inline constexpr int SetupColours = 32811;
inline constexpr int SetupColumnsA = 32839;
inline constexpr int SetupColumnsB = 32840;
inline constexpr int SetupColumnsC = 32841;
inline constexpr int SetupColoursA = 32842;
inline constexpr int SetupColoursB = 32843;
inline constexpr int SetupColoursC = 32844;
inline constexpr int AutoFitColumns = 32861;
inline constexpr int SelectAll = 1456;
inline constexpr int UnselectAll = 1457;
inline constexpr int InvertSelection = 1458;
inline constexpr int DeleteSelected = 32780;
inline constexpr int RegistrarAlias = 32838;
inline constexpr int OpenInBrowser = 1453;
inline constexpr int EditCategories = 32926;
inline constexpr int CategorizeSelection = 32846;
inline constexpr int UncategorizeSelection = 32847;
inline constexpr int CategoryEditor = 32903;
inline constexpr int ReorderCategories = 32919;
inline constexpr int FindInList = 57636; // a name in the list in front
// Lookups of Domain Manager rows.
inline constexpr int LookupSelected = 32782;
inline constexpr int LookupSelectedAlt = 1460;
inline constexpr int LookupAll = 32783;
inline constexpr int WhoisCheckSelected = 32845;
inline constexpr int LookupEverything = 32797;
inline constexpr int LookupSome = 32796;
inline constexpr int StopSome = 32798;
inline constexpr int PauseLookups = 32913;
// Row edits.
inline constexpr int SetWriteProtect = 32904;
inline constexpr int UnsetWriteProtect = 32906;
inline constexpr int NotesA = 32857;
inline constexpr int NotesB = 32858;
inline constexpr int NotesC = 32859;
inline constexpr int NotesD = 32870;
inline constexpr int HomePageToken = 32920;
inline constexpr int ImportNotes = 32918;
inline constexpr int ImportTokens = 32921;
} // namespace Cmd

// The window's commands by id. Menus, the ribbon, the context menus and the enable rules
// are all built from it; the handlers and rules are the window's own callables.
class CommandTable
{
public:
    struct Command
    {
        int id;
        QString prompt; // "description\nshort text"
        std::function<void()> handler;
        std::function<bool()> enabled;      // empty: always enabled
        QString menuText = {};              // when the menu says it differently
        std::function<bool()> checked = {}; // a choice among several (the views)

        // The ribbon's label: the part after the line break.
        QString shortText() const;
        // The status bar's and the tool tip's text: the part before the line break.
        QString description() const;
        bool isEnabled() const { return !enabled || enabled(); }
        bool isCheckable() const { return static_cast<bool>(checked); }
        bool isChecked() const { return checked && checked(); }
    };

    // False (and nothing added) when the id is taken: an id names one command.
    bool add(Command command);
    void addAll(std::vector<Command> commands);

    // Null when the id is unknown.
    const Command *find(int id) const;
    // Runs the handler; false when the id is unknown or the command is disabled.
    bool run(int id) const;
    bool isEnabled(int id) const;
    bool isChecked(int id) const;

    // In the order added.
    const std::vector<Command> &commands() const { return m_commands; }

private:
    std::vector<Command> m_commands;
    QHash<int, qsizetype> m_index;
};

// Where the commands appear: the menu bar, the ribbon and the two lists' context menus.
namespace CommandLayout {

// Stands between two groups of a menu.
inline constexpr int kSeparator = 0;

struct Group
{
    const char *title;
    std::vector<int> ids;
    bool asMenu = false;  // one button that drops the commands down
    bool primary = false; // the mode's main work: keeps its buttons longest in a narrow window
};

struct Tab
{
    const char *title;
    std::vector<Group> groups;
};

struct Menu
{
    const char *title;
    std::vector<int> ids;
};

// Tabs in mode order: selecting a tab switches to the mode of its index. Commands that do
// not exist (yet) are left out where they are named.
const std::vector<Tab> &ribbonLayout();
const std::vector<Menu> &menuLayout();
// The context menus of the two lists.
const std::vector<int> &domainContextMenu();
const std::vector<int> &finderContextMenu();

} // namespace CommandLayout

// A key and the command it runs in each working mode (0: none in that mode). One key may serve a
// command of each list, as F5 looks up the portfolio's rows and checks the finder's names.
struct KeyBinding
{
    QKeySequence keys;
    int inManager = 0;
    int inFinder = 0;
    int inKeywords = 0;

    int commandIn(int mode) const { return mode == 1 ? inFinder : mode == 2 ? inKeywords : inManager; }
};

namespace CommandLayout {
// The standard keys of the platform where one exists, sensible ones elsewhere.
const std::vector<KeyBinding> &keyBindings();
} // namespace CommandLayout

} // namespace quintor
