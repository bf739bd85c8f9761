#pragma once

#include "names/domain_input.h"
#include "names/generator_files.h"
#include "names/generators.h"

#include <QDialog>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;

namespace quintor {

class CTldPicker;

// A generator run on a thread of its own: the dialog polls it with a timer (progress, end)
// and never blocks on it; the run is aborted and joined when the dialog goes.
class GeneratorRun
{
public:
    ~GeneratorRun() { stop(); }
    bool running() const { return m_thread.joinable() && !m_done.load(); }
    bool finished() const { return m_thread.joinable() && m_done.load(); }
    // Starts work on the thread; work gets the control to poll.
    void start(std::function<void(const GeneratorControl &)> work);
    void abort() { m_abort = true; }
    bool aborted() const { return m_abort.load(); }
    // Joins a finished or aborted run.
    void stop();
    int percent() const { return m_percent.load(); }

private:
    std::thread m_thread;
    std::atomic<bool> m_abort{false};
    std::atomic<bool> m_done{false};
    std::atomic<int> m_percent{0};
};

// "Domain Names From Keywords": three keyword lists merged into names. OK generates on a
// worker (the button reads "Abort!" meanwhile); when it ends the dialog closes with the sorted
// names in names() and the ticked TLDs in checkedTlds(), for AddGeneratedList. An abort closes
// it as cancelled. The lists are kept in their word list files.
class CKeywordGenDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CKeywordGenDlg(QWidget *parent = nullptr);
    ~CKeywordGenDlg() override;

    QPlainTextEdit *listEdit(int i) const { return m_lists[i]; }
    QCheckBox *dontUseBox(int i) const { return m_dontUse[i]; }
    QPushButton *autoButton(int i) const { return m_auto[i]; }
    QPushButton *clearButton(int i) const { return m_clear[i]; }
    QCheckBox *hyphensBox() const { return m_hyphens; }
    CTldPicker *tldPicker() const { return m_tlds; }
    QPushButton *okButton() const { return m_ok; }
    QProgressBar *progressBar() const { return m_progress; }

    const QStringList &names() const { return m_names; }
    const QStringList &checkedTlds() const { return m_checked; }

    void accept() override;
    void reject() override;

public slots:
    // "...": the list's text replaced by the file's.
    void loadListFile(int list, const QString &path);

private:
    void poll();
    ComboLists lists() const;

    QPlainTextEdit *m_lists[3] = {};
    QCheckBox *m_dontUse[3] = {};
    QPushButton *m_auto[3] = {};
    QPushButton *m_load[3] = {};
    QPushButton *m_clear[3] = {};
    QCheckBox *m_hyphens = nullptr;
    QCheckBox *m_selectAll = nullptr;
    CTldPicker *m_tlds = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_ok = nullptr;
    QTimer *m_timer = nullptr;
    GeneratorRun m_run;
    CollectedNames m_result;
    QStringList m_names;
    QStringList m_checked;
};

// "Create Domain Names from Templates": "?" a letter or digit, "&" a letter, "#" a digit.
// Generate! makes the words on a worker (the button reads "&Abort" meanwhile) when they fit
// the finder's limit; otherwise it only says how many there are. "Export to text file..."
// streams every word, crossed with the ticked TLDs, to a file on the worker; "Export to
// program list" closes the dialog with the words in words() and the TLDs in checkedTlds().
class CTemplateGenDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CTemplateGenDlg(QWidget *parent = nullptr);
    ~CTemplateGenDlg() override;

    QLineEdit *templateEdit() const { return m_template; }
    QPushButton *generateButton() const { return m_generate; }
    QPushButton *exportFileButton() const { return m_exportFile; }
    QPushButton *exportListButton() const { return m_exportList; }
    CTldPicker *tldPicker() const { return m_tlds; }
    QLabel *statusLabel() const { return m_status; }
    QProgressBar *progressBar() const { return m_progress; }
    bool isGenerating() const { return m_run.running(); }

    const QStringList &words() const { return m_words; }
    const QStringList &checkedTlds() const { return m_checked; }

    void reject() override;

public slots:
    void OnGenerate();
    // The export with the file already chosen (the button asks for it first).
    void exportToFile(const QString &path);
    void OnExportToList();

private:
    void OnExportFileClicked();
    bool refuseWhileBusy();
    void saveSettings();
    void poll();

    QLineEdit *m_template = nullptr;
    QPushButton *m_generate = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_status = nullptr;
    CTldPicker *m_tlds = nullptr;
    QCheckBox *m_selectAll = nullptr;
    QSpinBox *m_from = nullptr;
    QSpinBox *m_to = nullptr;
    QPushButton *m_exportFile = nullptr;
    QPushButton *m_exportList = nullptr;
    QTimer *m_timer = nullptr;
    GeneratorRun m_run;
    // What the running job leaves for the dialog; read only after it ended.
    CollectedNames m_collected;
    TemplateExport m_export;
    bool m_exporting = false;
    QString m_exportPath;
    QStringList m_words;
    QStringList m_checked;
};

// "Misspelling Generator": which kinds of mistakes the keyword list is multiplied by; the
// choice is kept in the settings on OK.
class CMisspellDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CMisspellDlg(QWidget *parent = nullptr);

    QCheckBox *duplicateBox() const { return m_duplicate; }
    QCheckBox *swappedBox() const { return m_swapped; }
    QCheckBox *missingBox() const { return m_missing; }
    QCheckBox *qwertyBox() const { return m_qwerty; }
    // The chosen kinds (TypoKind bits).
    unsigned kinds() const;

    void accept() override;

private:
    QCheckBox *m_duplicate = nullptr;
    QCheckBox *m_swapped = nullptr;
    QCheckBox *m_missing = nullptr;
    QCheckBox *m_qwerty = nullptr;
};

} // namespace quintor
