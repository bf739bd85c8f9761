/*
 * Builds the help windows: a table of keyboard shortcuts across the three working modes, the user
 * guide rendered from the program's resources, and the About text. The shortcut table and the
 * guide both start from closableDialog, a self-deleting window that holds only a Close button,
 * then insert their content above that button and show the window without modality. Shortcut rows
 * list the two mode keys first, then each binding from CommandLayout, named per mode through
 * CommandTable, with a fallback for keys the keyword list handles itself.
 */
#include "ui/help_dialogs.h"

#include "ui/command_table.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QTableWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <curl/curl.h>

#include <utility>

namespace quintor {

namespace {

// A command's name as the menus show it, without the mnemonic marks.
QString commandName(const CommandTable &commands, int id)
{
    // An id with no command gives an empty name, which shows as an empty cell.
    const CommandTable::Command *c = commands.find(id);
    if (!c)
        return {};
    QString text = c->menuText.isEmpty() ? c->shortText() : c->menuText;
    // Marks are stripped in order: "..." goes, a doubled "&&" is parked as \x01 so that removing
    // single mnemonic marks spares it, then it comes back as one "&". Example: "Find &&
    // &Replace..." becomes "Find && &Replace", then "Find \x01 &Replace", then "Find \x01
    // Replace", then "Find & Replace".
    text.remove(QStringLiteral("..."));
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// Keys the window leaves to the keyword list in front, which has its own commands for them.
QString keywordListKey(const QKeySequence &keys)
{
    // Each standard key is matched against every binding the platform gives it, so a key that is
    // only one of several bindings is still recognised; no match gives an empty string.
    static const std::pair<QKeySequence::StandardKey, const char *> local[] = {
        {QKeySequence::Undo, "Undo (keyword list)"},
        {QKeySequence::Redo, "Redo (keyword list)"},
        {QKeySequence::Delete, "Delete Selected (keyword list)"},
        {QKeySequence::SelectAll, "Select All (keyword list)"},
        {QKeySequence::Copy, "Copy Selected (keyword list)"},
    };
    for (const auto &[standard, text] : local) {
        if (QKeySequence::keyBindings(standard).contains(keys))
            return QString::fromLatin1(text);
    }
    return {};
}

// Deletes itself on close, so callers that only show it need not keep it; its rejected signal
// closes it. Callers insert their content at index 0 so it sits above the Close button.
QDialog *closableDialog(QWidget *parent, const QString &title, const QString &name)
{
    auto *dlg = new QDialog(parent);
    dlg->setObjectName(name);
    dlg->setWindowTitle(title);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dlg);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dlg);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    layout->addWidget(buttons);
    return dlg;
}

} // namespace

void ShowKeyboardShortcuts(QWidget *parent, const CommandTable &commands)
{
    QDialog *dlg = closableDialog(parent, QStringLiteral("Keyboard Shortcuts"), QStringLiteral("ShortcutsDlg"));
    // The Redo row added after the bindings carries command ids of 0, so unless 0 names a command,
    // only the Keywords column names it, through keywordListKey.
    std::vector<KeyBinding> bindings = CommandLayout::keyBindings();
    // Redo belongs to the keyword lists alone.
    bindings.push_back({QKeySequence(QKeySequence::Redo), 0, 0, 0});
    auto *table = new QTableWidget(static_cast<int>(bindings.size()), 4, dlg);
    table->setObjectName(QStringLiteral("ShortcutTable"));
    table->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Domain Manager"),
                                      QStringLiteral("Domain Finder"), QStringLiteral("Keywords")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The mode keys work in every mode.
    const std::pair<QKeySequence, QString> modeKeys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), QStringLiteral("Next working mode")},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), QStringLiteral("Previous working mode")}};
    // The mode keys fill rows 0 and 1, so the first binding lands on row 2.
    table->setRowCount(table->rowCount() + 2);
    int row = 0;
    for (const auto &[keys, text] : modeKeys) {
        table->setItem(row, 0, new QTableWidgetItem(keys.toString(QKeySequence::NativeText)));
        for (int mode = 0; mode < 3; ++mode)
            table->setItem(row, mode + 1, new QTableWidgetItem(text));
        ++row;
    }
    for (const KeyBinding &b : bindings) {
        table->setItem(row, 0, new QTableWidgetItem(b.keys.toString(QKeySequence::NativeText)));
        // Columns 1 to 3 are modes 0 to 2; only mode 2, the keyword column, falls back to
        // keywordListKey when no command name is found.
        for (int mode = 0; mode < 3; ++mode) {
            QString text = commandName(commands, b.commandIn(mode));
            if (text.isEmpty() && mode == 2)
                text = keywordListKey(b.keys);
            table->setItem(row, mode + 1, new QTableWidgetItem(text));
        }
        ++row;
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    static_cast<QVBoxLayout *>(dlg->layout())->insertWidget(0, table, 1);
    dlg->resize(760, 520);
    dlg->show();
}

void ShowUserGuide(QWidget *parent)
{
    QDialog *dlg = closableDialog(parent, QStringLiteral("User Guide"), QStringLiteral("UserGuideDlg"));
    auto *browser = new QTextBrowser(dlg);
    browser->setObjectName(QStringLiteral("UserGuide"));
    // Links leaving the guide open in the desktop's browser instead of replacing the guide.
    browser->setOpenExternalLinks(true);
    browser->setSource(QUrl(kUserGuideSource), QTextDocument::MarkdownResource);
    static_cast<QVBoxLayout *>(dlg->layout())->insertWidget(0, browser, 1);
    dlg->resize(900, 700);
    dlg->show();
}

QString AboutText()
{
    // libcurl reports its own version and its TLS library at run time; either may be missing, so
    // "?" and a generic name stand in. The multi-argument arg fills both %4 places with the
    // running Qt version.
    const curl_version_info_data *curl = curl_version_info(CURLVERSION_NOW);
    return QStringLiteral("<h3>Quintor %1</h3>"
                          "<p>A workbench for finding, registering and watching internet domain names.</p>"
                          "<p>Built %2 with Qt %3 (running on Qt %4).</p>"
                          "<p>Libraries used, under their own licences:</p><ul>"
                          "<li>Qt %4 (Core, Gui, Widgets) &mdash; GNU LGPL version 3</li>"
                          "<li>libcurl %5 &mdash; the curl licence (MIT style)</li>"
                          "<li>QtKeychain &mdash; modified BSD licence</li>"
                          "<li>%6 (through libcurl) &mdash; its own licence (OpenSSL: Apache 2.0)</li></ul>")
        .arg(QApplication::applicationVersion().isEmpty() ? QStringLiteral("(development build)")
                                                          : QApplication::applicationVersion(),
             QStringLiteral(__DATE__), QStringLiteral(QT_VERSION_STR), QString::fromLatin1(qVersion()),
             QString::fromLatin1(curl && curl->version ? curl->version : "?"),
             QString::fromLatin1(curl && curl->ssl_version ? curl->ssl_version : "the TLS library"));
}

void ShowAbout(QWidget *parent)
{
    QMessageBox::about(parent, QStringLiteral("About Quintor"), AboutText());
}

} // namespace quintor
