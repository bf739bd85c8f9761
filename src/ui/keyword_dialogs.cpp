/*
 * Implements the keyword toolkit dialogs. Most constructors load the remembered KeywordChoices to
 * fill their widgets, with a preset from the caller taking precedence, and where input is needed
 * they keep OK disabled until it would make the command do something. The accept overrides load
 * the choices again, overwrite only the fields their dialog owns and save, so one dialog does not
 * overwrite another's remembered values. The getters read the widgets live, so callers use them
 * after exec returns and while the dialog still exists.
 */
#include "ui/keyword_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quintor {

namespace {

// The typed text of the entry dialog is bounded, as its edit control is.
constexpr qsizetype kMaxTypedText = 2'097'152;

// Accepted and rejected go to accept and reject, so each dialog's accept override runs and saves
// its choices.
QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// Editable and without items: the remembered text shows as the current text, and any text can be
// typed.
QComboBox *historyCombo(const QString &text, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setCurrentText(text);
    return combo;
}

} // namespace

CMultipleRowEntryDlg::CMultipleRowEntryDlg(const QString &caption, const QString &prompt,
                                           const QList<KeywordPosition> &positions,
                                           std::optional<KeywordPosition> preset, QWidget *parent)
    : QDialog(parent), m_positions(positions)
{
    setObjectName(QStringLiteral("MultipleRowEntry"));
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(prompt, this);
    label->setWordWrap(true);
    layout->addWidget(label);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("Entries"));
    layout->addWidget(m_text, 1);
    m_position = new QComboBox(this);
    m_position->setObjectName(QStringLiteral("WordPosition"));
    // Names are indexed by the enum value, not by the combo row, so the combo shows only the
    // offered positions in the given order; m_positions maps rows back to positions.
    const QStringList names = KeywordText::wordPositionNames();
    for (KeywordPosition p : positions)
        m_position->addItem(names.value(static_cast<int>(p)));
    const KeywordPosition remembered = preset.value_or(KeywordChoices::Load().wordPosition);
    // A preset beats the remembered position; if that position is not offered, indexOf gives -1
    // and the first row is chosen. Example: remembered Middle with positions {Start, End} selects
    // Start.
    m_position->setCurrentIndex(std::max<int>(0, static_cast<int>(positions.indexOf(remembered))));
    m_position->setVisible(!positions.isEmpty());
    layout->addWidget(m_position);
    QDialogButtonBox *buttons = okCancel(this);
    layout->addWidget(buttons);
    // m_ok must be set before the first updateOk call below.
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(m_text, &QPlainTextEdit::textChanged, this, &CMultipleRowEntryDlg::updateOk);
    updateOk();
    resize(420, 320);
}

void CMultipleRowEntryDlg::setEmptyAllowed(bool allowed)
{
    m_emptyAllowed = allowed;
    updateOk();
}

void CMultipleRowEntryDlg::updateOk()
{
    // OK follows the split word list, not the raw text.
    m_ok->setEnabled(m_emptyAllowed || !words().isEmpty());
}

QString CMultipleRowEntryDlg::text() const
{
    // Cut at kMaxTypedText characters, 2,097,152, so words() and every caller see at most that
    // much.
    return m_text->toPlainText().left(kMaxTypedText);
}

QStringList CMultipleRowEntryDlg::words() const
{
    return SplitKeywordText(text(), true);
}

KeywordPosition CMultipleRowEntryDlg::position() const
{
    // With no positions offered the combo is empty, its index is -1, and Start comes back.
    return m_positions.value(m_position->currentIndex(), KeywordPosition::Start);
}

void CMultipleRowEntryDlg::accept()
{
    // Dialogs without positions leave the remembered position as stored.
    if (!m_positions.isEmpty()) {
        KeywordChoices c = KeywordChoices::Load();
        c.wordPosition = position();
        c.Save();
    }
    QDialog::accept();
}

CNumberSelectionDlg::CNumberSelectionDlg(const QString &caption, const QString &prompt,
                                         std::optional<WordCountCompare> preset, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("NumberSelection"));
    setWindowTitle(caption);
    const KeywordChoices c = KeywordChoices::Load();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(prompt, this));
    m_compare = new QComboBox(this);
    m_compare->setObjectName(QStringLiteral("CompareMode"));
    m_compare->addItems(KeywordText::compareNames());
    // The compare rows follow the enum order, so the enum value serves directly as the index;
    // compare() casts back the same way.
    m_compare->setCurrentIndex(static_cast<int>(preset.value_or(c.compare)));
    m_number = new QComboBox(this);
    m_number->setObjectName(QStringLiteral("Number"));
    for (int n = 1; n <= 10; ++n)
        m_number->addItem(QString::number(n));
    // Row n-1 holds the number n: a remembered 3 selects row 2, and number() adds the 1 back.
    m_number->setCurrentIndex(c.number - 1);
    auto *row = new QHBoxLayout;
    row->addWidget(m_compare);
    row->addWidget(m_number);
    layout->addLayout(row);
    layout->addWidget(okCancel(this));
}

WordCountCompare CNumberSelectionDlg::compare() const
{
    return static_cast<WordCountCompare>(m_compare->currentIndex());
}

int CNumberSelectionDlg::number() const
{
    return m_number->currentIndex() + 1;
}

void CNumberSelectionDlg::accept()
{
    // Reloads before saving so that only compare and number change.
    KeywordChoices c = KeywordChoices::Load();
    c.compare = compare();
    c.number = number();
    c.Save();
    QDialog::accept();
}

CRemoveCharsDlg::CRemoveCharsDlg(std::optional<KeywordPosition> preset, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RemoveCharacters"));
    setWindowTitle(KeywordText::RemoveCharsCaption);
    const KeywordChoices c = KeywordChoices::Load();
    auto *form = new QFormLayout(this);
    m_preset = new QComboBox(this);
    m_preset->setObjectName(QStringLiteral("Presets"));
    for (const KeywordCharPreset &p : KeywordCharPresets())
        m_preset->addItem(p.name);
    // activated is not emitted by setCurrentIndex, so restoring the preset here leaves the
    // remembered characters in place.
    m_preset->setCurrentIndex(c.presetIndex);
    m_chars = historyCombo(c.characters, this);
    m_chars->setObjectName(QStringLiteral("Characters"));
    // A preset fills in its characters; "Custom" leaves what is typed.
    connect(m_preset, &QComboBox::activated, this, [this](int index) {
        const QString chars = KeywordCharPresets().value(index).characters;
        if (!chars.isEmpty())
            m_chars->setCurrentText(chars);
    });
    form->addRow(m_preset);
    form->addRow(m_chars);
    m_tab = new QCheckBox(QStringLiteral("Include <Tab>"), this);
    m_cr = new QCheckBox(QStringLiteral("Include <Carriage Return>"), this);
    m_lf = new QCheckBox(QStringLiteral("Include <Line Feed>"), this);
    m_tab->setChecked(c.addTab);
    m_cr->setChecked(c.addCr);
    m_lf->setChecked(c.addLf);
    form->addRow(m_tab);
    form->addRow(m_cr);
    form->addRow(m_lf);
    m_position = new QComboBox(this);
    m_position->setObjectName(QStringLiteral("CharPosition"));
    m_position->addItems(KeywordText::charPositionNames());
    m_position->setCurrentIndex(static_cast<int>(preset.value_or(c.charPosition)));
    form->addRow(KeywordText::RemoveCharsWhere, m_position);
    QDialogButtonBox *buttons = okCancel(this);
    form->addRow(buttons);
    // OK waits for a character to remove.
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    // Rebuilds the whole set from the widgets on each text edit and each toggle of the three
    // boxes, and once now for the opening state.
    const auto update = [this, ok] { ok->setEnabled(!characterSet().isEmpty()); };
    connect(m_chars, &QComboBox::editTextChanged, this, update);
    for (QCheckBox *box : {m_tab, m_cr, m_lf})
        connect(box, &QCheckBox::toggled, this, update);
    update();
}

KeywordChoices CRemoveCharsDlg::choices() const
{
    // Starts from the stored choices so fields this dialog does not show keep their values;
    // characterSet and accept both build on it.
    KeywordChoices c = KeywordChoices::Load();
    c.characters = m_chars->currentText();
    c.presetIndex = m_preset->currentIndex();
    c.addTab = m_tab->isChecked();
    c.addCr = m_cr->isChecked();
    c.addLf = m_lf->isChecked();
    c.charPosition = position();
    return c;
}

QString CRemoveCharsDlg::characterSet() const
{
    return choices().CleanupSet();
}

KeywordPosition CRemoveCharsDlg::position() const
{
    return static_cast<KeywordPosition>(m_position->currentIndex());
}

void CRemoveCharsDlg::accept()
{
    // Saves exactly the choices characterSet was built from.
    choices().Save();
    QDialog::accept();
}

CSearchReplaceDlg::CSearchReplaceDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SearchReplace"));
    setWindowTitle(KeywordText::SearchReplaceCaption);
    const KeywordChoices c = KeywordChoices::Load();
    auto *form = new QFormLayout(this);
    m_find = historyCombo(c.find, this);
    m_find->setObjectName(QStringLiteral("Find"));
    m_replace = historyCombo(c.replaceWith, this);
    m_replace->setObjectName(QStringLiteral("ReplaceWith"));
    form->addRow(QStringLiteral("Find: "), m_find);
    form->addRow(QStringLiteral("Replace with: "), m_replace);
    QDialogButtonBox *buttons = okCancel(this);
    form->addRow(buttons);
    // A replacement needs both texts; with either empty it would do nothing.
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    const auto update = [this, ok] { ok->setEnabled(!findText().isEmpty() && !replaceText().isEmpty()); };
    connect(m_find, &QComboBox::editTextChanged, this, update);
    connect(m_replace, &QComboBox::editTextChanged, this, update);
    update();
}

QString CSearchReplaceDlg::findText() const
{
    return m_find->currentText();
}

QString CSearchReplaceDlg::replaceText() const
{
    return m_replace->currentText();
}

void CSearchReplaceDlg::accept()
{
    // Only this dialog's two fields are written over the reloaded choices.
    KeywordChoices c = KeywordChoices::Load();
    c.find = findText();
    c.replaceWith = replaceText();
    c.Save();
    QDialog::accept();
}

CCopyToListDlg::CCopyToListDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CopyToList"));
    setWindowTitle(KeywordText::CopyToListCaption);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(KeywordText::CopyToListPrompt, this));
    m_lists = new QListWidget(this);
    for (int i = 0; i < kKeywordListCount; ++i)
        m_lists->addItem(KeywordListName(i));
    layout->addWidget(m_lists);
    QDialogButtonBox *buttons = okCancel(this);
    layout->addWidget(buttons);
    // OK waits for the list to copy to.
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    // currentRow is -1 until a list is picked, so OK starts disabled.
    const auto update = [this, ok] { ok->setEnabled(chosenList() >= 0); };
    connect(m_lists, &QListWidget::currentRowChanged, this, update);
    update();
}

// Rows were added in list order, so the row is the list index; this dialog saves nothing.
int CCopyToListDlg::chosenList() const
{
    return m_lists->currentRow();
}

} // namespace quintor
