#pragma once

#include "data/keyword_lists.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace quintor {

// The dialogs of the keyword list toolkit. Each reads the choices remembered in the profile
// when it opens and writes them back on OK.

// "Multiple Row Entry": words or entries typed one a line, and where they count. The
// positions offered can be limited (append: start and end); without positions the combo
// box is hidden. OK waits for a word unless an empty box is an answer (a list emptied).
class CMultipleRowEntryDlg : public QDialog
{
    Q_OBJECT

public:
    CMultipleRowEntryDlg(const QString &caption, const QString &prompt, const QList<KeywordPosition> &positions,
                         std::optional<KeywordPosition> preset, QWidget *parent = nullptr);
    QString text() const;
    // The text cut at CR, LF and tab.
    QStringList words() const;
    KeywordPosition position() const;
    QPlainTextEdit *textEdit() const { return m_text; }
    QComboBox *positionCombo() const { return m_position; }
    QPushButton *okButton() const { return m_ok; }
    // Lets OK take an empty box.
    void setEmptyAllowed(bool allowed);
    void accept() override;

private:
    void updateOk();

    QPlainTextEdit *m_text = nullptr;
    QComboBox *m_position = nullptr;
    QPushButton *m_ok = nullptr;
    QList<KeywordPosition> m_positions;
    bool m_emptyAllowed = false;
};

// "Number Selection": less than, equal to or more than a number of words.
class CNumberSelectionDlg : public QDialog
{
    Q_OBJECT

public:
    CNumberSelectionDlg(const QString &caption, const QString &prompt, std::optional<WordCountCompare> preset,
                        QWidget *parent = nullptr);
    WordCountCompare compare() const;
    int number() const;
    QComboBox *compareCombo() const { return m_compare; }
    QComboBox *numberCombo() const { return m_number; }
    void accept() override;

private:
    QComboBox *m_compare = nullptr;
    QComboBox *m_number = nullptr;
};

// "Remove Characters From Keywords": the characters (typed or from a preset), tab, CR and
// LF, and where they are removed.
class CRemoveCharsDlg : public QDialog
{
    Q_OBJECT

public:
    CRemoveCharsDlg(std::optional<KeywordPosition> preset, QWidget *parent = nullptr);
    QString characterSet() const;
    KeywordPosition position() const;
    QComboBox *charactersCombo() const { return m_chars; }
    QComboBox *presetCombo() const { return m_preset; }
    QCheckBox *tabBox() const { return m_tab; }
    QCheckBox *crBox() const { return m_cr; }
    QCheckBox *lfBox() const { return m_lf; }
    QComboBox *positionCombo() const { return m_position; }
    void accept() override;

private:
    KeywordChoices choices() const;

    QComboBox *m_chars = nullptr;
    QComboBox *m_preset = nullptr;
    QCheckBox *m_tab = nullptr;
    QCheckBox *m_cr = nullptr;
    QCheckBox *m_lf = nullptr;
    QComboBox *m_position = nullptr;
};

// "Search and Replace".
class CSearchReplaceDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CSearchReplaceDlg(QWidget *parent = nullptr);
    QString findText() const;
    QString replaceText() const;
    QComboBox *findCombo() const { return m_find; }
    QComboBox *replaceCombo() const { return m_replace; }
    void accept() override;

private:
    QComboBox *m_find = nullptr;
    QComboBox *m_replace = nullptr;
};

// "Export to another list": one of the five lists.
class CCopyToListDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CCopyToListDlg(QWidget *parent = nullptr);
    int chosenList() const; // -1 when none is selected
    QListWidget *listWidget() const { return m_lists; }

private:
    QListWidget *m_lists = nullptr;
};

} // namespace quintor
