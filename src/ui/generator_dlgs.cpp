/*
 * Three dialogs that produce domain name candidates, and GeneratorRun, which runs their heavy work
 * on a worker thread. A dialog saves its widgets to the settings, copies its inputs by value into
 * a lambda and hands it to GeneratorRun::start. A 50 ms QTimer then calls poll(), which copies the
 * shared percent to the progress bar. Once the done flag is set, poll() joins the thread and takes
 * the result the worker left in a dialog member (m_result, m_collected or m_export). That member
 * is read on the GUI thread only after finished() is true, so the worker and the dialog never
 * touch it at the same time.
 */
#include "ui/generator_dlgs.h"

#include "platform/prompt.h"
#include "platform/settings_keys.h"
#include "ui/tld_list_dlg.h"
#include "ui/tld_picker.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

namespace quintor {

namespace {

// Timer period for both generator dialogs: progress moves, and the end of a run is noticed, within
// 50 ms.
constexpr int kPollMs = 50;

// With autoDefault off, pressing Return in a list or line edit never clicks the button.
QPushButton *plainButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    return b;
}

} // namespace

void GeneratorRun::start(std::function<void(const GeneratorControl &)> work)
{
    // Joins any earlier thread first: assigning to a still-joinable std::thread would call
    // std::terminate.
    stop();
    // The flags are reset before the new thread exists, so the worker never sees a stale abort
    // request or done mark.
    m_abort = false;
    m_done = false;
    m_percent = 0;
    // The lambda captures this, so the thread must be joined before GeneratorRun goes; the
    // destructor's stop() does that.
    m_thread = std::thread([this, work = std::move(work)] {
        work(GeneratorControl{&m_abort, &m_percent});
        // Set only after work returns, so finished() guarantees the result member is completely
        // written.
        m_done = true;
    });
}

void GeneratorRun::stop()
{
    // No thread, or one already joined: nothing to do, and the abort flag is left as it was.
    if (!m_thread.joinable())
        return;
    // Raises abort before joining so a running job sees the request through its GeneratorControl
    // and returns; join blocks the GUI thread until then. Afterwards joinable() is false, so
    // running() and finished() both read false.
    m_abort = true;
    m_thread.join();
}

// ---- Domain Names From Keywords ----

CKeywordGenDlg::CKeywordGenDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Domain Names From Keywords"));
    setObjectName(QStringLiteral("KeywordGenDlg"));
    auto *grid = new QGridLayout(this);
    auto *help = new QLabel(GeneratorText::KeywordHelp, this);
    help->setWordWrap(true);
    grid->addWidget(help, 0, 0, 1, 4);
    // Indexed like the columns: 0 left, 1 middle, 2 right, the same order lists() uses for
    // ComboLists.
    const IntSetting *disabled[3] = {&Setting::KwGenDisableLeft, &Setting::KwGenDisableMid,
                                     &Setting::KwGenDisableRight};
    for (int i = 0; i < 3; ++i) {
        m_dontUse[i] = new QCheckBox(QStringLiteral("Don't use"), this);
        m_lists[i] = new QPlainTextEdit(this);
        m_lists[i]->setObjectName(QStringLiteral("KeywordList%1").arg(i + 1));
        // Word list files are numbered from 1, so column i loads list i + 1.
        m_lists[i]->setPlainText(LoadKeywordList(i + 1));
        m_auto[i] = plainButton(QStringLiteral("Auto"), this);
        m_load[i] = plainButton(QStringLiteral("..."), this);
        m_clear[i] = plainButton(QStringLiteral("Clear List"), this);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(m_auto[i]);
        buttons->addWidget(m_load[i]);
        buttons->addWidget(m_clear[i]);
        grid->addWidget(m_dontUse[i], 1, i);
        grid->addWidget(m_lists[i], 2, i);
        grid->addLayout(buttons, 3, i);
        // Connected before the saved state is applied, so a column saved as "Don't use" opens with
        // its list disabled.
        connect(m_dontUse[i], &QCheckBox::toggled, m_lists[i], &QWidget::setDisabled);
        m_dontUse[i]->setChecked(disabled[i]->isOn());
        connect(m_auto[i], &QPushButton::clicked, this,
                [this, i] { m_lists[i]->setPlainText(DefaultKeywordList(i + 1).join(u'\n')); });
        connect(m_clear[i], &QPushButton::clicked, m_lists[i], &QPlainTextEdit::clear);
        connect(m_load[i], &QPushButton::clicked, this, [this, i] {
            const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Select the File"), QString(),
                                                              QStringLiteral("Text Files (*.txt);;All Files (*)"));
            // A cancelled file dialog returns an empty path and leaves the list alone.
            if (!path.isEmpty())
                loadListFile(i, path);
        });
    }
    m_tlds = new CTldPicker(this);
    m_tlds->loadSavedChecks();
    m_selectAll = new QCheckBox(QStringLiteral("Select / Unselect"), this);
    auto *editTlds = plainButton(QStringLiteral("Edit TLD List..."), this);
    m_hyphens = new QCheckBox(QStringLiteral("Use Hyphens"), this);
    m_hyphens->setChecked(Setting::KwGenHyphens.isOn());
    auto *side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("Create names for the following TLDs"), this));
    side->addWidget(m_tlds);
    side->addWidget(m_selectAll);
    side->addWidget(editTlds);
    side->addWidget(m_hyphens);
    // The TLD column spans rows 1 to 3 in grid column 3, beside the three lists.
    grid->addLayout(side, 1, 3, 3, 1);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    grid->addWidget(m_progress, 4, 0, 1, 4);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = box->button(QDialogButtonBox::Ok);
    grid->addWidget(box, 5, 0, 1, 4);
    // Only the row holding the lists grows when the dialog is resized.
    grid->setRowStretch(2, 1);
    resize(820, 560);

    m_timer = new QTimer(this);
    m_timer->setInterval(kPollMs);
    connect(m_timer, &QTimer::timeout, this, &CKeywordGenDlg::poll);
    connect(m_selectAll, &QCheckBox::toggled, m_tlds, &CTldPicker::setShownChecked);
    connect(editTlds, &QPushButton::clicked, this, [this] {
        // The picker is reloaded only when the TLD list editor reports a change; ticks already set
        // are kept.
        if (EditTldCheckList(this))
            m_tlds->reloadKeepingChecks();
    });
    connect(box, &QDialogButtonBox::accepted, this, &CKeywordGenDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CKeywordGenDlg::reject);
}

CKeywordGenDlg::~CKeywordGenDlg() = default;

void CKeywordGenDlg::loadListFile(int list, const QString &path)
{
    bool ok = false;
    const QString text = ReadTextFile(path, &ok);
    // On a read failure the list keeps its text and only an error is shown.
    if (!ok) {
        showMessage(GeneratorText::CannotReadFile.arg(path), Prompt::Error);
        return;
    }
    m_lists[list]->setPlainText(text);
}

ComboLists CKeywordGenDlg::lists() const
{
    ComboLists l;
    QStringList *out[3] = {&l.left, &l.middle, &l.right};
    for (int i = 0; i < 3; ++i) {
        if (!m_dontUse[i]->isChecked())
            *out[i] = GetListWords(m_lists[i]->toPlainText());
    }
    l.hyphens = m_hyphens->isChecked();
    return l;
}

void CKeywordGenDlg::accept()
{
    // OK doubles as Abort: while a run is going it only raises the abort flag, and poll() closes
    // the dialog once the worker returns.
    if (m_run.running()) {
        m_run.abort();
        return;
    }
    // Settings and list files are saved before the run starts, so they are kept even if the run is
    // aborted.
    Setting::KwGenDisableLeft.set(m_dontUse[0]->isChecked() ? 1 : 0);
    Setting::KwGenDisableMid.set(m_dontUse[1]->isChecked() ? 1 : 0);
    Setting::KwGenDisableRight.set(m_dontUse[2]->isChecked() ? 1 : 0);
    Setting::KwGenHyphens.set(m_hyphens->isChecked() ? 1 : 0);
    for (int i = 0; i < 3; ++i)
        SaveKeywordList(i + 1, m_lists[i]->toPlainText());
    m_ok->setText(QStringLiteral("Abort!"));
    m_progress->setValue(0);
    // Widgets are read here on the GUI thread; the worker gets only these copies and never touches
    // a widget.
    const ComboLists input = lists();
    const int limit = FinderHandOffLimit();
    m_run.start([this, input, limit](const GeneratorControl &control) {
        // Written on the worker; poll() reads it only after finished().
        m_result = CollectCombinations(input, limit, control);
    });
    m_timer->start();
}

void CKeywordGenDlg::reject()
{
    // Aborts and joins before closing, so the worker cannot write m_result after the dialog has
    // gone; the timer is stopped so poll() does not fire again.
    m_run.stop();
    m_timer->stop();
    QDialog::reject();
}

void CKeywordGenDlg::poll()
{
    m_progress->setValue(m_run.percent());
    if (!m_run.finished())
        return;
    m_timer->stop();
    // Read before stop(), which sets the abort flag on every call and would make each finished run
    // look aborted.
    const bool aborted = m_run.aborted();
    m_run.stop();
    m_ok->setText(QStringLiteral("OK"));
    // A user abort and a generator that stopped itself both close the dialog as cancelled.
    if (aborted || m_result.aborted) {
        QDialog::reject();
        return;
    }
    // The TLDs ticked at the moment the run ends are the ones handed on with the names.
    m_checked = m_tlds->saveChecks();
    m_names = std::move(m_result.names);
    if (!m_result.message.isEmpty())
        showMessage(m_result.message);
    // The base accept, not this class's override, which would start another run.
    QDialog::accept();
}

// ---- Create Domain Names from Templates ----

CTemplateGenDlg::CTemplateGenDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Create Domain Names from Templates"));
    setObjectName(QStringLiteral("TemplateGenDlg"));
    m_template = new QLineEdit(Setting::NameGenTemplate.get(), this);
    m_template->setObjectName(QStringLiteral("Template"));
    m_generate = new QPushButton(QStringLiteral("&Generate"), this);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_status = new QLabel(QStringLiteral("Ready"), this);
    m_status->setWordWrap(true);
    m_tlds = new CTldPicker(this);
    m_tlds->loadSavedChecks();
    m_selectAll = new QCheckBox(QStringLiteral("Select / Unselect All"), this);
    auto *editTlds = plainButton(QStringLiteral("Edit TLD List..."), this);
    m_from = new QSpinBox(this);
    m_to = new QSpinBox(this);
    // Export bounds accept any non-negative int.
    for (QSpinBox *s : {m_from, m_to})
        s->setRange(0, std::numeric_limits<int>::max());
    m_from->setValue(Setting::NameGenExportFrom.get());
    m_to->setValue(Setting::NameGenExportTo.get());
    m_exportFile = plainButton(QStringLiteral("Export to text file..."), this);
    m_exportList = plainButton(QStringLiteral("Export to program list"), this);
    auto *close = plainButton(QStringLiteral("Close"), this);

    auto *grid = new QGridLayout(this);
    auto *help = new QLabel(GeneratorText::TemplateHelp, this);
    grid->addWidget(help, 0, 0, 1, 2);
    grid->addWidget(m_template, 1, 0);
    grid->addWidget(m_generate, 1, 1);
    grid->addWidget(m_progress, 2, 0, 1, 2);
    grid->addWidget(m_status, 3, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Create names for the following TLDs"), this), 4, 0, 1, 2);
    grid->addWidget(m_tlds, 5, 0, 1, 2);
    grid->addWidget(m_selectAll, 6, 0);
    grid->addWidget(editTlds, 6, 1);
    auto *range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("From #"), this));
    range->addWidget(m_from);
    range->addWidget(new QLabel(QStringLiteral("To #"), this));
    range->addWidget(m_to);
    grid->addLayout(range, 7, 0, 1, 2);
    grid->addWidget(m_exportFile, 8, 0);
    grid->addWidget(m_exportList, 8, 1);
    grid->addWidget(close, 9, 1);
    resize(480, 680);

    m_timer = new QTimer(this);
    m_timer->setInterval(kPollMs);
    connect(m_timer, &QTimer::timeout, this, &CTemplateGenDlg::poll);
    connect(m_generate, &QPushButton::clicked, this, &CTemplateGenDlg::OnGenerate);
    connect(m_exportFile, &QPushButton::clicked, this, &CTemplateGenDlg::OnExportFileClicked);
    connect(m_exportList, &QPushButton::clicked, this, &CTemplateGenDlg::OnExportToList);
    connect(close, &QPushButton::clicked, this, &CTemplateGenDlg::reject);
    connect(m_selectAll, &QCheckBox::toggled, m_tlds, &CTldPicker::setShownChecked);
    connect(editTlds, &QPushButton::clicked, this, [this] {
        if (EditTldCheckList(this))
            m_tlds->reloadKeepingChecks();
    });
}

CTemplateGenDlg::~CTemplateGenDlg() = default;

// Each button handler calls this first, so the fields are kept even when the action is then
// refused as busy.
void CTemplateGenDlg::saveSettings()
{
    Setting::NameGenTemplate.set(m_template->text());
    Setting::NameGenExportFrom.set(m_from->value());
    Setting::NameGenExportTo.set(m_to->value());
}

bool CTemplateGenDlg::refuseWhileBusy()
{
    if (!m_run.running())
        return false;
    showMessage(GeneratorText::BusyGenerating);
    return true;
}

void CTemplateGenDlg::OnGenerate()
{
    saveSettings();
    // While running, the button only asks for an abort; poll() resets its caption when the worker
    // returns.
    if (m_run.running()) {
        m_run.abort();
        return;
    }
    // Cleared first, so "Export to program list" refuses until a new run has finished.
    m_words.clear();
    const QString pattern = m_template->text();
    const int limit = FinderHandOffLimit();
    // Too many words for the finder: no thread starts, and the status shows the message from a
    // call made without a control.
    if (CountTemplateWords(pattern) > static_cast<quint64>(limit)) {
        // Too many for a list: the words can still go to a file, a block at a time.
        m_status->setText(CollectTemplateWords(pattern, limit).message);
        return;
    }
    m_generate->setText(QStringLiteral("&Abort"));
    // Tells poll() to treat the finished job as a word list, not an export.
    m_exporting = false;
    m_progress->setValue(0);
    m_run.start([this, pattern, limit](const GeneratorControl &control) {
        m_collected = CollectTemplateWords(pattern, limit, control);
    });
    m_timer->start();
}

void CTemplateGenDlg::OnExportFileClicked()
{
    saveSettings();
    // Checked before the file dialog opens, so no file is chosen during a run.
    if (refuseWhileBusy())
        return;
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save File Name"), QString(),
                                                      QStringLiteral("Text Files (*.txt);;All Files (*)"));
    if (!path.isEmpty())
        exportToFile(path);
}

void CTemplateGenDlg::exportToFile(const QString &path)
{
    saveSettings();
    // Checked again because this slot can also be called directly with a path.
    if (refuseWhileBusy())
        return;
    const QStringList tlds = m_tlds->saveChecks();
    const QString pattern = m_template->text();
    m_generate->setText(QStringLiteral("&Abort"));
    m_exporting = true;
    m_progress->setValue(0);
    m_run.start([this, pattern, tlds, path](const GeneratorControl &control) {
        m_export = ExportTemplateToFile(pattern, tlds, path, control);
    });
    // Set after start but before the timer runs; poll() reads it only on the GUI thread, after the
    // worker has finished.
    m_exportPath = path;
    m_timer->start();
}

void CTemplateGenDlg::OnExportToList()
{
    saveSettings();
    if (refuseWhileBusy())
        return;
    // Needs a finished Generate; an export to file leaves m_words as it was.
    if (m_words.isEmpty()) {
        showMessage(GeneratorText::NoWords, Prompt::Warning);
        return;
    }
    m_checked = m_tlds->saveChecks();
    // With no TLD ticked the dialog stays open without a message.
    if (!m_checked.isEmpty())
        QDialog::accept();
}

void CTemplateGenDlg::reject()
{
    // The Close button, Escape and the window's close all end up here, so none of them can close
    // the dialog during a run.
    if (m_run.running()) {
        showMessage(GeneratorText::BusyClosing);
        return;
    }
    // Joins a thread that has finished but was not yet collected by poll().
    m_run.stop();
    QDialog::reject();
}

void CTemplateGenDlg::poll()
{
    m_progress->setValue(m_run.percent());
    if (!m_run.finished())
        return;
    m_timer->stop();
    m_run.stop();
    m_generate->setText(QStringLiteral("&Generate"));
    if (m_exporting) {
        // Status after an export: aborted, the export's own error, or the count written and the
        // file path.
        m_status->setText(m_export.aborted ? GeneratorText::ExportAborted
                          : !m_export.error.isEmpty()
                              ? m_export.error
                              : GeneratorText::Exported.arg(FormatCount(m_export.names), m_exportPath));
        return;
    }
    // An abort keeps the words made so far.
    m_words = std::move(m_collected.names);
    // Status after Generate: the number of words kept.
    m_status->setText(GeneratorText::WordsGenerated.arg(m_words.size()));
}

// ---- Misspelling Generator ----

CMisspellDlg::CMisspellDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Misspelling Generator"));
    setObjectName(QStringLiteral("MisspellDlg"));
    m_duplicate = new QCheckBox(QStringLiteral("Duplicate Characters"), this);
    m_swapped = new QCheckBox(QStringLiteral("Swapped Characters"), this);
    m_missing = new QCheckBox(QStringLiteral("Missing Characters"), this);
    m_qwerty = new QCheckBox(QStringLiteral("QWERTY Keyboard Errors"), this);
    m_duplicate->setChecked(Setting::TypoDuplicateChars.isOn());
    m_swapped->setChecked(Setting::TypoSwappedChars.isOn());
    m_missing->setChecked(Setting::TypoMissingChars.isOn());
    m_qwerty->setChecked(Setting::TypoQwertyErrors.isOn());
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QVBoxLayout(this);
    for (QWidget *w :
         {static_cast<QWidget *>(m_duplicate), static_cast<QWidget *>(m_swapped), static_cast<QWidget *>(m_missing),
          static_cast<QWidget *>(m_qwerty), static_cast<QWidget *>(box)})
        layout->addWidget(w);
    connect(box, &QDialogButtonBox::accepted, this, &CMisspellDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CMisspellDlg::reject);
}

unsigned CMisspellDlg::kinds() const
{
    // OR of the TypoKind bits of the ticked boxes; nothing ticked gives 0.
    return (m_missing->isChecked() ? TypoMissing : 0u) | (m_swapped->isChecked() ? TypoSwapped : 0u) |
           (m_duplicate->isChecked() ? TypoDuplicate : 0u) | (m_qwerty->isChecked() ? TypoQwerty : 0u);
}

void CMisspellDlg::accept()
{
    // The settings change only on OK; Cancel leaves the stored choice as it was.
    Setting::TypoDuplicateChars.set(m_duplicate->isChecked() ? 1 : 0);
    Setting::TypoSwappedChars.set(m_swapped->isChecked() ? 1 : 0);
    Setting::TypoMissingChars.set(m_missing->isChecked() ? 1 : 0);
    Setting::TypoQwertyErrors.set(m_qwerty->isChecked() ? 1 : 0);
    QDialog::accept();
}

} // namespace quintor
