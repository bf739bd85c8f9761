/*
 * Provides the dialogs that set up a list's columns, its colours and font, and a registrar's
 * display alias. The column dialog lists the current spec's columns checked, followed by the other
 * choices unchecked, and keeps each item's width and frozen flag in item data roles; spec() turns
 * the checked items back into a spec string in list order. The colours dialog edits its own copy
 * of the style and repaints the swatches and a six-row preview after each change. On OK it writes
 * the colours, and the font only when it changed. The alias dialog keeps a history of aliases,
 * most recent first, stores the alias on OK and saves its placement however it closes.
 */
#include "ui/list_setup_dlgs.h"

#include "ui/dialog_placement.h"
#include "ui/pop_whois_dlg.h"
#include "whois/whois_settings.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quintor {

namespace {

// Item data roles that carry a column's width and frozen flag while it sits in the list;
// checkedColumns reads them back out.
constexpr int kWidthRole = Qt::UserRole;
constexpr int kFrozenRole = Qt::UserRole + 1;
constexpr int kMaxColumnWidth = 9999;

// Names compare without case, so "Domain" and "domain" count as one column.
bool containsName(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

// Keeps the first column of each name and keeps the order; for example "A, b, a, C" gives "A, b,
// C", with the first "A"'s width and flag.
QList<ColumnSpecItem> withoutRepeatedNames(const QList<ColumnSpecItem> &columns)
{
    QList<ColumnSpecItem> unique;
    QStringList names;
    for (const ColumnSpecItem &c : columns) {
        if (containsName(names, c.name))
            continue;
        names << c.name;
        unique << c;
    }
    return unique;
}

// The group number indexes the array directly, so the four titles must stay in the groups' order.
const QString &groupTitle(int group)
{
    static const QString titles[] = {QStringLiteral("Even Row Colors"), QStringLiteral("Odd Row Colors"),
                                     QStringLiteral("Special Row Colors"), QStringLiteral("Available Row Colors")};
    return titles[group];
}

// The style's field behind a group's back or text colour, or nullptr for no such group.
int ListViewStyle::*colourField(int group, bool back)
{
    switch (group) {
    case CListCtrlVisualSetupDlg::EvenRows:
        return back ? &ListViewStyle::backEven : &ListViewStyle::textEven;
    case CListCtrlVisualSetupDlg::OddRows:
        return back ? &ListViewStyle::backOdd : &ListViewStyle::textOdd;
    case CListCtrlVisualSetupDlg::SpecialRows:
        return back ? &ListViewStyle::backSpecial : &ListViewStyle::textSpecial;
    case CListCtrlVisualSetupDlg::AvailableRows:
        return back ? &ListViewStyle::backAvailable : &ListViewStyle::textAvailable;
    default:
        return nullptr;
    }
}

// A small pixmap filled with the colour, used as a colour button's icon.
QIcon swatch(const QColor &colour)
{
    QPixmap pixmap(24, 14);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

} // namespace

// "#" and "Domain" always come first, with the settings their spec gives; a column of either name
// among the available ones is dropped.
QList<ColumnSpecItem> DomainColumnChoices()
{
    QList<ColumnSpecItem> choices = ParseColumnSpec(QStringLiteral("#:w50f,Domain:w110"));
    choices << AvailableDomainColumns();
    return withoutRepeatedNames(choices);
}

QList<ColumnSpecItem> FinderColumnChoices()
{
    return withoutRepeatedNames(ParseColumnSpec(kFinderChoiceSpec));
}

CListColSetupDlg::CListColSetupDlg(const QList<ColumnSpecItem> &available, const QString &currentSpec, Mode mode,
                                   QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ListColSetupDlg"));
    // The mode changes only the title and the prompt; the list and the resulting spec work the
    // same either way.
    const bool copying = mode == CopyColumns;
    setWindowTitle(copying ? QStringLiteral("Select Columns To Copy") : QStringLiteral("Setup Columns"));
    m_prompt = new QLabel(copying ? QStringLiteral("Please select the columns you want to copy.")
                                  : QStringLiteral("Please select the columns you want to display."),
                          this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ColumnList"));
    m_up = new QPushButton(QStringLiteral("Move &Up"), this);
    m_down = new QPushButton(QStringLiteral("Move &Dn"), this);
    auto *widthLabel = new QLabel(QStringLiteral("Width in Pixels"), this);
    m_width = new QSpinBox(this);
    m_width->setRange(0, kMaxColumnWidth);
    widthLabel->setBuddy(m_width);
    m_freeze = new QCheckBox(QStringLiteral("Freeze Width"), this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto *side = new QVBoxLayout;
    side->addWidget(m_up);
    side->addWidget(m_down);
    side->addSpacing(12);
    side->addWidget(widthLabel);
    side->addWidget(m_width);
    side->addWidget(m_freeze);
    side->addStretch(1);

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_prompt, 0, 0, 1, 2);
    grid->addWidget(m_list, 1, 0);
    grid->addLayout(side, 1, 1);
    grid->addWidget(buttons, 2, 0, 1, 2);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    resize(420, 440);

    // The current columns come first, in their order and with their widths; then whatever
    // else may be shown, in the order offered.
    QStringList listed;
    for (const ColumnSpecItem &c : ParseColumnSpec(currentSpec)) {
        // A name repeated in the current spec is listed once; its first place and first width win.
        if (containsName(listed, c.name))
            continue;
        listed << c.name;
        addColumn(c, true);
    }
    for (const ColumnSpecItem &c : available) {
        if (containsName(listed, c.name))
            continue;
        listed << c.name;
        addColumn(c, false);
    }

    connect(m_list, &QListWidget::currentRowChanged, this, &CListColSetupDlg::showSelected);
    connect(m_up, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveSelected(1); });
    // The spin box and check box write straight into the current item's roles, so an edit stays
    // with that item after the selection moves; showSelected blocks these signals while it loads
    // an item, so loading writes nothing back.
    connect(m_width, &QSpinBox::valueChanged, this, [this](int width) {
        if (QListWidgetItem *item = m_list->currentItem())
            item->setData(kWidthRole, width);
    });
    connect(m_freeze, &QCheckBox::toggled, this, [this](bool frozen) {
        if (QListWidgetItem *item = m_list->currentItem())
            item->setData(kFrozenRole, frozen);
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &CListColSetupDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CListColSetupDlg::reject);

    // Selecting the first row makes the side controls show its settings; with an empty list
    // nothing is current and showSelected disables them.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    showSelected();
}

void CListColSetupDlg::addColumn(const ColumnSpecItem &column, bool checked)
{
    auto *item = new QListWidgetItem(column.name, m_list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    item->setData(kWidthRole, column.width);
    item->setData(kFrozenRole, column.frozen);
}

// A step of -1 moves up and +1 moves down. Nothing happens with no current row or at an end, for
// example row 0 with step -1 gives target -1. The item is taken and reinserted whole, so its check
// state and roles go with it.
void CListColSetupDlg::moveSelected(int step)
{
    const int row = m_list->currentRow();
    const int target = row + step;
    if (row < 0 || target < 0 || target >= m_list->count())
        return;
    QListWidgetItem *item = m_list->takeItem(row);
    m_list->insertItem(target, item);
    // Changing the current row runs showSelected, which updates which move buttons are enabled for
    // the new position.
    m_list->setCurrentRow(target);
}

void CListColSetupDlg::showSelected()
{
    const int row = m_list->currentRow();
    const QListWidgetItem *item = m_list->currentItem();
    m_up->setEnabled(item && row > 0);
    m_down->setEnabled(item && row + 1 < m_list->count());
    m_width->setEnabled(item);
    m_freeze->setEnabled(item);
    if (!item)
        return;
    // Without these blockers, setValue and setChecked would fire the handlers and write the loaded
    // values back into the item.
    const QSignalBlocker widthBlock(m_width);
    const QSignalBlocker freezeBlock(m_freeze);
    m_width->setValue(item->data(kWidthRole).toInt());
    m_freeze->setChecked(item->data(kFrozenRole).toBool());
}

// Columns come out in list order, so moving items with Up and Down reorders the columns.
QList<ColumnSpecItem> CListColSetupDlg::checkedColumns() const
{
    QList<ColumnSpecItem> columns;
    for (int i = 0; i < m_list->count(); ++i) {
        const QListWidgetItem *item = m_list->item(i);
        if (item->checkState() == Qt::Checked)
            columns.append({item->text(), item->data(kWidthRole).toInt(), item->data(kFrozenRole).toBool()});
    }
    return columns;
}

QString CListColSetupDlg::spec() const
{
    return FormatColumnSpec(checkedColumns());
}

// The dialog works on a copy of the style; m_initialFont is kept so that accept can tell whether
// the font was changed.
CListCtrlVisualSetupDlg::CListCtrlVisualSetupDlg(const QString &section, const ListViewStyle &style, QWidget *parent)
    : QDialog(parent), m_section(section), m_style(style), m_initialFont(style.font)
{
    setObjectName(QStringLiteral("ListCtrlVisualSetupDlg"));
    setWindowTitle(QStringLiteral("Colors and Font"));

    auto *left = new QVBoxLayout;
    for (int group = EvenRows; group <= AvailableRows; ++group) {
        auto *box = new QGroupBox(groupTitle(group), this);
        auto *row = new QHBoxLayout(box);
        // Each group gets a Back and a Text button, in slots 0 and 1; the lambda captures the
        // group and the side, so a click edits that one colour.
        for (const bool back : {true, false}) {
            auto *button = new QPushButton(back ? QStringLiteral("Back") : QStringLiteral("Text"), box);
            connect(button, &QPushButton::clicked, this, [this, group, back] { chooseColour(group, back); });
            m_buttons[group][back ? 0 : 1] = button;
            row->addWidget(button);
        }
        left->addWidget(box);
    }
    m_fontButton = new QPushButton(QStringLiteral("Font..."), this);
    connect(m_fontButton, &QPushButton::clicked, this, &CListCtrlVisualSetupDlg::chooseFont);
    left->addWidget(m_fontButton);
    left->addStretch(1);

    m_preview = new QListWidget(this);
    m_preview->setObjectName(QStringLiteral("Preview"));
    m_preview->setSelectionMode(QAbstractItemView::NoSelection);
    m_preview->setFocusPolicy(Qt::NoFocus);
    // The preview rows carry their highlight in Qt::UserRole, and updatePreview passes each row's
    // index, so the rows show even, odd, expiring and available colouring.
    const struct
    {
        const char16_t *text;
        RowHighlight highlight;
    } samples[] = {
        {u"1    example.com", RowHighlight::None},           {u"2    example.net", RowHighlight::None},
        {u"3    expiring-soon.com", RowHighlight::Expiring}, {u"4    example.org", RowHighlight::None},
        {u"5    available.info", RowHighlight::Available},   {u"6    example.biz", RowHighlight::None},
    };
    for (const auto &sample : samples) {
        auto *item = new QListWidgetItem(QString::fromUtf16(sample.text), m_preview);
        item->setData(Qt::UserRole, int(sample.highlight));
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CListCtrlVisualSetupDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CListCtrlVisualSetupDlg::reject);

    auto *grid = new QGridLayout(this);
    grid->addLayout(left, 0, 0);
    grid->addWidget(m_preview, 0, 1);
    grid->addWidget(buttons, 1, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    resize(480, 320);

    // Paints the swatches and the preview from the starting style before the dialog is shown.
    updatePreview();
}

QColor CListCtrlVisualSetupDlg::colour(int group, bool back) const
{
    // An unknown group has no field and gives an invalid QColor.
    const auto field = colourField(group, back);
    return field ? ColorFromRef(m_style.*field) : QColor();
}

void CListCtrlVisualSetupDlg::setColour(int group, bool back, const QColor &colour)
{
    const auto field = colourField(group, back);
    // An unknown group or an invalid colour leaves the style and the preview unchanged.
    if (!field || !colour.isValid())
        return;
    m_style.*field = ColorRefFromColor(colour);
    updatePreview();
}

void CListCtrlVisualSetupDlg::setListFont(const ListFont &font)
{
    m_style.font = font;
    updatePreview();
}

QPushButton *CListCtrlVisualSetupDlg::colourButton(int group, bool back) const
{
    // Bounds the group before it indexes m_buttons; callers that pass any other number get
    // nullptr.
    if (group < EvenRows || group > AvailableRows)
        return nullptr;
    return m_buttons[group][back ? 0 : 1];
}

void CListCtrlVisualSetupDlg::chooseColour(int group, bool back)
{
    // The title names the colour being chosen, for example "Odd Row Colors - Text".
    const QString title = groupTitle(group) + QStringLiteral(" - ") + colourButton(group, back)->text();
    const QColor chosen = QColorDialog::getColor(colour(group, back), this, title);
    // The colour dialog returns an invalid colour on Cancel, so the style is left as it was.
    if (chosen.isValid())
        setColour(group, back, chosen);
}

void CListCtrlVisualSetupDlg::chooseFont()
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, m_style.font.toQFont(), this);
    // On Cancel ok stays false and the font is kept; the current font is passed along with the
    // chosen one.
    if (ok)
        setListFont(ListFontFromQFont(chosen, m_style.font));
}

// Every swatch and every preview row is recomputed from m_style, so any single change shows
// everywhere.
void CListCtrlVisualSetupDlg::updatePreview()
{
    for (int group = EvenRows; group <= AvailableRows; ++group) {
        for (const bool back : {true, false})
            colourButton(group, back)->setIcon(swatch(colour(group, back)));
    }
    const QFont font = m_style.font.toQFont();
    for (int i = 0; i < m_preview->count(); ++i) {
        QListWidgetItem *item = m_preview->item(i);
        const RowColours colours = m_style.rowColours(i, static_cast<RowHighlight>(item->data(Qt::UserRole).toInt()));
        item->setForeground(colours.text);
        item->setBackground(colours.back);
        item->setFont(font);
    }
}

void CListCtrlVisualSetupDlg::accept()
{
    // Runs only on OK, so Cancel writes nothing. The colours are always saved; the font is saved
    // only if it differs from the one the dialog opened with.
    m_style.SaveColours(m_section);
    if (m_style.font != m_initialFont)
        m_style.SaveFont(m_section);
    QDialog::accept();
}

bool ApplyRegistrarAlias(const QString &rawRegistrar, const QString &alias)
{
    // Without a raw registrar name there is nothing to attach an alias to; an empty alias is still
    // passed on to SetRegistrarAlias.
    if (rawRegistrar.isEmpty())
        return false;
    SetRegistrarAlias(rawRegistrar, alias);
    return true;
}

CRegAliasDlg::CRegAliasDlg(const QString &rawRegistrar, const QString &proposedAlias, QWidget *parent)
    : QDialog(parent), m_rawRegistrar(rawRegistrar)
{
    setObjectName(QStringLiteral("RegAliasDlg"));
    setWindowTitle(QStringLiteral("Edit Registrar Alias"));

    auto *rawCaption = new QLabel(QStringLiteral("Registrar Name in Whois Records"), this);
    m_raw = new QLabel(rawRegistrar, this);
    // Plain text keeps the raw name from being read as rich text; the user can select it to copy
    // it.
    m_raw->setTextFormat(Qt::PlainText);
    m_raw->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_raw->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    auto *aliasCaption = new QLabel(QStringLiteral("Registrar Name Alias (for display purpose only)"), this);
    m_alias = new QComboBox(this);
    m_alias->setEditable(true);
    // The history is kept by OK, most recent first; the combo must not add entries itself.
    m_alias->setInsertPolicy(QComboBox::NoInsert);
    m_alias->setMaxCount(RegAliasProfile::MaxHistoryEntries);
    m_alias->addItems(LoadComboHistory(RegAliasProfile::HistorySection, RegAliasProfile::MaxHistoryEntries));
    // The proposed alias is placed in the edit field whether or not it is in the history.
    m_alias->setEditText(proposedAlias);
    aliasCaption->setBuddy(m_alias);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CRegAliasDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CRegAliasDlg::reject);

    auto *column = new QVBoxLayout(this);
    column->addWidget(rawCaption);
    column->addWidget(m_raw);
    column->addSpacing(8);
    column->addWidget(aliasCaption);
    column->addWidget(m_alias);
    column->addStretch(1);
    column->addWidget(buttons);
    resize(420, 180);
    // Runs after resize, so the default size does not override a stored placement.
    RestoreDialogPlacement(this, RegAliasProfile::PlacementName);
}

QString CRegAliasDlg::alias() const
{
    return m_alias->currentText();
}

void CRegAliasDlg::accept()
{
    // A non-empty alias moves to the front of the history, which is cut to the maximum length; an
    // empty alias skips the history but is still applied.
    const QString text = alias();
    if (!text.isEmpty()) {
        const int max = RegAliasProfile::MaxHistoryEntries;
        SaveComboHistory(RegAliasProfile::HistorySection,
                         PushComboHistory(LoadComboHistory(RegAliasProfile::HistorySection, max), text, max));
    }
    // Records whether the alias was stored; EditRegistrarAlias reads it through stored().
    m_stored = ApplyRegistrarAlias(m_rawRegistrar, text);
    QDialog::accept();
}

void CRegAliasDlg::done(int result)
{
    // done runs for OK and Cancel alike, so the placement is saved however the dialog closes.
    SaveDialogPlacement(this, RegAliasProfile::PlacementName);
    QDialog::done(result);
}

bool EditRegistrarAlias(QWidget *parent, const QString &rawRegistrar)
{
    // With an empty raw name the dialog is never shown; the result is true only when OK stored the
    // alias.
    if (rawRegistrar.isEmpty())
        return false;
    CRegAliasDlg dlg(rawRegistrar, GetRegistrarAlias(rawRegistrar), parent);
    return dlg.exec() == QDialog::Accepted && dlg.stored();
}

} // namespace quintor
