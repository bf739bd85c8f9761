/*
 * Keeps the commands in a table keyed by id and lists where each id appears: on the ribbon tabs,
 * in the menu bar, in the two context menus and in the key bindings. CommandTable::add appends a
 * command and records its position in a hash index. find, run, isEnabled and isChecked all resolve
 * ids through that index, and an unknown id reads as disabled and unchecked and is never run. The
 * CommandLayout tables refer to commands by id only, with kSeparator marking dividers; each is a
 * static built on its first call and returned by reference.
 */
#include "ui/command_table.h"

namespace quintor {

// The prompt holds a description, a line break, then the short text, so a prompt of "Look up the
// selected domains", a line break and "Lookup" gives "Lookup" here. Only the first line break
// splits; with none, both this and description return the whole prompt.
QString CommandTable::Command::shortText() const
{
    const qsizetype cut = prompt.indexOf(QLatin1Char('\n'));
    return cut < 0 ? prompt : prompt.mid(cut + 1);
}

// The text before the first line break. Together, description and shortText leave out only that
// one line break.
QString CommandTable::Command::description() const
{
    const qsizetype cut = prompt.indexOf(QLatin1Char('\n'));
    return cut < 0 ? prompt : prompt.left(cut);
}

// The first command registered under an id wins; a later one with the same id is refused and its
// handler is not stored. The index value is the vector size before the push, which is the slot the
// command lands in, so index and vector stay in step as long as commands are only appended.
bool CommandTable::add(Command command)
{
    if (m_index.contains(command.id))
        return false;
    m_index.insert(command.id, static_cast<qsizetype>(m_commands.size()));
    m_commands.push_back(std::move(command));
    return true;
}

// add's result is ignored, so duplicates are skipped silently and earlier entries in the vector
// win over later ones.
void CommandTable::addAll(std::vector<Command> commands)
{
    for (Command &command : commands)
        add(std::move(command));
}

// One hash lookup, then one indexed read; nullptr for an id that was never added.
const CommandTable::Command *CommandTable::find(int id) const
{
    const auto at = m_index.constFind(id);
    return at == m_index.cend() ? nullptr : &m_commands[static_cast<size_t>(*at)];
}

// Calls the handler only for a known, enabled command and reports whether it did, so a caller can
// tell a refused command from one that ran.
bool CommandTable::run(int id) const
{
    const Command *command = find(id);
    if (!command || !command->isEnabled())
        return false;
    command->handler();
    return true;
}

// Unknown ids count as disabled.
bool CommandTable::isEnabled(int id) const
{
    const Command *command = find(id);
    return command && command->isEnabled();
}

// Unknown ids count as unchecked.
bool CommandTable::isChecked(int id) const
{
    const Command *command = find(id);
    return command && command->isChecked();
}

namespace CommandLayout {

namespace {

// Every id from Cmd::ViewFirst to Cmd::ViewLast, inclusive and in order; empty if the range is
// reversed.
std::vector<int> viewIds()
{
    std::vector<int> ids;
    for (int id = Cmd::ViewFirst; id <= Cmd::ViewLast; ++id)
        ids.push_back(id);
    return ids;
}

} // namespace

// Three tabs, each a list of groups giving a title and its command ids; some groups carry two
// flags after the ids. The Views group takes viewIds, so a view added to that id range appears on
// the ribbon without editing this table. Ids may repeat across tabs, for example FileSave,
// WhoisConfig and TogglePad. The Domain Manager tab's Project group uses NewProject and
// OpenProject, while the other two tabs use FileNew and FileOpen.
const std::vector<Tab> &ribbonLayout()
{
    static const std::vector<Tab> tabs = {
        {"Domain Manager",
         {{"Project", {Cmd::NewProject, Cmd::OpenProject, Cmd::FileSave}},
          {"Add Domains", {Cmd::AddDomainsManager, Cmd::ImportDomainsManager}, false, true},
          {"Lookups",
           {Cmd::LookupSelected, Cmd::LookupAll, Cmd::LookupSome, Cmd::StopSome, Cmd::StopAll, Cmd::PauseLookups},
           false,
           true},
          {"Views", viewIds(), true},
          {"Columns", {Cmd::ConfigureColumns, Cmd::SetupColours, Cmd::AutoFitColumns}},
          {"Domains", {Cmd::DeleteSelected, Cmd::OpenInBrowser}},
          {"Categories",
           {Cmd::EditCategories, Cmd::CategorizeSelection, Cmd::UncategorizeSelection, Cmd::CategoryEditor,
            Cmd::ReorderCategories}},
          {"Edit",
           {Cmd::SetWriteProtect, Cmd::UnsetWriteProtect, Cmd::NotesA, Cmd::NotesB, Cmd::NotesC, Cmd::NotesD,
            Cmd::HomePageToken, Cmd::ImportNotes, Cmd::RegistrarAlias},
           true},
          {"Tools",
           {Cmd::PopWhois, Cmd::WhoisConfig, Cmd::SetupAlerts, Cmd::SetupAutoscan, Cmd::GeneralSettings, Cmd::TagEmails,
            Cmd::InvalidIps}},
          {"View",
           {Cmd::ToggleQueue, Cmd::TogglePad, Cmd::ToggleDatePicker, Cmd::QuickHelp, Cmd::ChangeLog,
            Cmd::SendToTray}}}},
        {"Domain Finder",
         {{"Project", {Cmd::FileNew, Cmd::FileOpen, Cmd::FileSave}},
          {"Add Domain Names",
           {Cmd::AddDomainsFinder, Cmd::ImportDomainsFinder, Cmd::CreateFromKeywords, Cmd::CreateFromTemplates},
           false,
           true},
          {"Delete Unwanted", {Cmd::DeleteSelectedFinder, Cmd::DeleteAllFinder, Cmd::DeleteAvailableFinder}},
          {"Check Availability", {Cmd::CheckSelectedFinder, Cmd::CheckAllFinder, Cmd::StopAllFinder}, false, true},
          {"Setup", {Cmd::WhoisConfig, Cmd::InvalidIps, Cmd::GeneralSettings}},
          {"Portfolio", {Cmd::AddSelectedToManager, Cmd::AddAvailableToManager}, false, true},
          {"Copy", {Cmd::CopyAvailableFinder, Cmd::CopySelectedNames, Cmd::CopyAllNames, Cmd::AddToDomainPad}, true},
          {"Options", {Cmd::TogglePad, Cmd::ToggleQueue}}}},
        {"Keywords",
         {{"Project", {Cmd::FileNew, Cmd::FileOpen, Cmd::FileSave}},
          {"Generate", {Cmd::CreateFromKeywords, Cmd::CreateFromTemplates, Cmd::Misspell}, false, true}}},
    };
    return tabs;
}

// Menus in menu-bar order, each a title with its "&" accelerator marker and a list of ids in which
// kSeparator places a divider. The View menu spells out the view ids 32800 to 32809, the same
// numbers DomainViews defines, instead of using viewIds as the ribbon does. A new view must
// therefore be added here by hand as well.
const std::vector<Menu> &menuLayout()
{
    static const std::vector<Menu> menus = {
        {"&File",
         {Cmd::FileNew, Cmd::FileOpen, Cmd::FileSave, Cmd::FileSaveAs, kSeparator, Cmd::ExportSelectedCsv,
          Cmd::ExportAllCsv, Cmd::ExportSelectedNames, Cmd::ExportAllNames, Cmd::ExportSelectedRawWhois,
          Cmd::ExportAllRawWhois, kSeparator, Cmd::SetDataStorePath, kSeparator, Cmd::AppExit}},
        {"&Edit",
         {Cmd::EditUndo, kSeparator, Cmd::SelectAll, Cmd::UnselectAll, Cmd::InvertSelection, Cmd::FindInList,
          kSeparator, Cmd::DeleteSelected, kSeparator, Cmd::CopySelectedNames, Cmd::CopyAllNames,
          Cmd::CopySelectedRowsCsv, Cmd::CopyAllRowsCsv, Cmd::CopySelectedRowsTab, Cmd::CopyAllRowsTab,
          Cmd::CopySelectedRowsChosenColumns, Cmd::CopyAllRowsChosenColumns, Cmd::AddToDomainPad}},
        {"&Domains",
         {Cmd::AddDomainsManager,
          Cmd::ImportDomainsManager,
          kSeparator,
          Cmd::SetWriteProtect,
          Cmd::UnsetWriteProtect,
          Cmd::NotesA,
          Cmd::NotesB,
          Cmd::NotesC,
          Cmd::NotesD,
          Cmd::HomePageToken,
          Cmd::ImportNotes,
          Cmd::ImportTokens,
          kSeparator,
          Cmd::EditCategories,
          Cmd::CategorizeSelection,
          Cmd::UncategorizeSelection,
          Cmd::CategoryEditor,
          Cmd::ReorderCategories,
          kSeparator,
          Cmd::RegistrarAlias,
          Cmd::OpenInBrowser}},
        {"&Lookups",
         {Cmd::LookupSelected, Cmd::LookupAll, Cmd::WhoisCheckSelected, Cmd::LookupEverything, Cmd::LookupSome,
          kSeparator, Cmd::StopSome, Cmd::StopAll, Cmd::PauseLookups}},
        {"Domain &Finder",
         {Cmd::AddDomainsFinder, Cmd::ImportDomainsFinder, Cmd::CreateFromKeywords, Cmd::CreateFromTemplates,
          kSeparator, Cmd::CheckSelectedFinder, Cmd::CheckAllFinder, Cmd::StopAllFinder, kSeparator,
          Cmd::DeleteSelectedFinder, Cmd::DeleteAllFinder, Cmd::DeleteAvailableFinder, kSeparator,
          Cmd::AddSelectedToManager, Cmd::AddAvailableToManager, kSeparator, Cmd::CopyAvailableFinder,
          Cmd::AddToDomainPad}},
        {"&Tools",
         {Cmd::PopWhois, kSeparator, Cmd::WhoisConfig, Cmd::WhoisSetupTld, Cmd::WhoisSetupServer, kSeparator,
          Cmd::SetupAlerts, Cmd::SetupAutoscan, kSeparator, Cmd::TagEmails, Cmd::InvalidIps, kSeparator,
          Cmd::GeneralSettings}},
        {"&View",
         {32800,
          32801,
          32802,
          32803,
          32804,
          32805,
          32806,
          32807,
          32808,
          32809,
          kSeparator,
          Cmd::ConfigureColumns,
          Cmd::SetupColours,
          Cmd::SetupColumnsA,
          Cmd::SetupColumnsB,
          Cmd::SetupColumnsC,
          Cmd::SetupColoursA,
          Cmd::SetupColoursB,
          Cmd::SetupColoursC,
          Cmd::AutoFitColumns,
          kSeparator,
          Cmd::ToggleQueue,
          Cmd::TogglePad,
          Cmd::ToggleDatePicker,
          kSeparator,
          Cmd::QuickHelp,
          Cmd::ShowHelp,
          Cmd::HideHelp,
          kSeparator,
          Cmd::ChangeLog}},
        {"&Help", {Cmd::UserGuide, Cmd::KeyboardShortcuts, kSeparator, Cmd::AppAbout}},
    };
    return menus;
}

// The domain list's right-click menu, top to bottom, with kSeparator for dividers. It shares the
// search, pad, selection and column entries with finderContextMenu, but looks up and deletes
// through the manager commands.
const std::vector<int> &domainContextMenu()
{
    static const std::vector<int> ids = {Cmd::LookupSelected,
                                         Cmd::WhoisCheckSelected,
                                         kSeparator,
                                         Cmd::OpenInBrowser,
                                         Cmd::SearchInGoogle,
                                         Cmd::SearchInYahoo,
                                         Cmd::SearchInBing,
                                         kSeparator,
                                         Cmd::RegistrarAlias,
                                         kSeparator,
                                         Cmd::SetWriteProtect,
                                         Cmd::UnsetWriteProtect,
                                         Cmd::NotesA,
                                         Cmd::HomePageToken,
                                         kSeparator,
                                         Cmd::EditCategories,
                                         Cmd::CategorizeSelection,
                                         Cmd::UncategorizeSelection,
                                         kSeparator,
                                         Cmd::SelectAll,
                                         Cmd::UnselectAll,
                                         Cmd::InvertSelection,
                                         kSeparator,
                                         Cmd::CopySelectedNames,
                                         Cmd::AddToDomainPad,
                                         kSeparator,
                                         Cmd::DeleteSelected,
                                         kSeparator,
                                         Cmd::Columns,
                                         Cmd::SetupColours};
    return ids;
}

// The finder's right-click menu. Unlike the domain menu, it has no UnselectAll, and it offers
// checks, copies and the move to the manager in place of lookups, notes and categories.
const std::vector<int> &finderContextMenu()
{
    static const std::vector<int> ids = {Cmd::CheckSelectedFinder,
                                         Cmd::CheckAllFinder,
                                         kSeparator,
                                         Cmd::OpenInBrowser,
                                         Cmd::SearchInGoogle,
                                         Cmd::SearchInYahoo,
                                         Cmd::SearchInBing,
                                         kSeparator,
                                         Cmd::AddSelectedToManager,
                                         Cmd::AddToDomainPad,
                                         Cmd::CopySelectedNames,
                                         Cmd::CopyAllNames,
                                         Cmd::CopyAvailableFinder,
                                         kSeparator,
                                         Cmd::SelectAll,
                                         Cmd::InvertSelection,
                                         kSeparator,
                                         Cmd::DeleteSelectedFinder,
                                         Cmd::DeleteAvailableFinder,
                                         kSeparator,
                                         Cmd::Columns,
                                         Cmd::SetupColours};
    return ids;
}

} // namespace CommandLayout

namespace {

// The desktop's own key for a standard action; the usual Linux one where the platform has none.
QKeySequence standardKey(QKeySequence::StandardKey key, const QKeySequence &usual)
{
    // Only the first of the platform's bindings is used. An empty list, or an empty first
    // sequence, falls back to usual, for example Qt::Key_F1 for HelpContents.
    const QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    return keys.isEmpty() || keys.first().isEmpty() ? usual : keys.first();
}

} // namespace

// Each entry is a key followed by three command ids, where 0 leaves the key unbound in that slot.
// The first id holds the Domain Manager command (LookupSelected, DeleteSelected) and the second
// its Domain Finder counterpart (CheckSelectedFinder, DeleteSelectedFinder). The third is set only
// for the new, open, save, save-as, quit, help and whois keys. The standardKey calls run once,
// when the static is first built, so the platform bindings are read only then.
const std::vector<KeyBinding> &CommandLayout::keyBindings()
{
    static const std::vector<KeyBinding> bindings = {
        {standardKey(QKeySequence::New, Qt::CTRL | Qt::Key_N), Cmd::FileNew, Cmd::FileNew, Cmd::FileNew},
        {standardKey(QKeySequence::Open, Qt::CTRL | Qt::Key_O), Cmd::FileOpen, Cmd::FileOpen, Cmd::FileOpen},
        {standardKey(QKeySequence::Save, Qt::CTRL | Qt::Key_S), Cmd::FileSave, Cmd::FileSave, Cmd::FileSave},
        {standardKey(QKeySequence::SaveAs, Qt::CTRL | Qt::SHIFT | Qt::Key_S), Cmd::FileSaveAs, Cmd::FileSaveAs,
         Cmd::FileSaveAs},
        {standardKey(QKeySequence::Quit, Qt::CTRL | Qt::Key_Q), Cmd::AppExit, Cmd::AppExit, Cmd::AppExit},
        {standardKey(QKeySequence::HelpContents, Qt::Key_F1), Cmd::QuickHelp, Cmd::QuickHelp, Cmd::QuickHelp},
        {standardKey(QKeySequence::Undo, Qt::CTRL | Qt::Key_Z), Cmd::EditUndo, Cmd::EditUndo, 0},
        {standardKey(QKeySequence::SelectAll, Qt::CTRL | Qt::Key_A), Cmd::SelectAll, Cmd::SelectAll, 0},
        {standardKey(QKeySequence::Find, Qt::CTRL | Qt::Key_F), Cmd::FindInList, Cmd::FindInList, 0},
        {standardKey(QKeySequence::Copy, Qt::CTRL | Qt::Key_C), Cmd::CopySelectedNames, Cmd::CopySelectedNames, 0},
        {standardKey(QKeySequence::Delete, Qt::Key_Delete), Cmd::DeleteSelected, Cmd::DeleteSelectedFinder, 0},
        {QKeySequence(Qt::Key_F5), Cmd::LookupSelected, Cmd::CheckSelectedFinder, 0},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5), Cmd::LookupAll, Cmd::CheckAllFinder, 0},
        {QKeySequence(Qt::CTRL | Qt::Key_D), Cmd::AddDomainsManager, Cmd::AddDomainsFinder, 0},
        {QKeySequence(Qt::CTRL | Qt::Key_I), Cmd::ImportDomainsManager, Cmd::ImportDomainsFinder, 0},
        {QKeySequence(Qt::CTRL | Qt::Key_W), Cmd::PopWhois, Cmd::PopWhois, Cmd::PopWhois},
        // The finder's names to the portfolio: the selected ones, or every one found available.
        {QKeySequence(Qt::CTRL | Qt::Key_M), 0, Cmd::AddSelectedToManager, 0},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M), 0, Cmd::AddAvailableToManager, 0},
    };
    return bindings;
}

} // namespace quintor
