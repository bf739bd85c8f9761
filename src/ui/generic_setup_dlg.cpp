/*
 * Editor for the general settings: GeneralSettingItems() shown as a two-column tree of bold
 * category rows, each with its settings beneath it. Every item keeps its kind, lowest value,
 * description and optional markup caption in custom data roles on the name column; the delegate
 * reads these to choose an editor and to draw the caption. An edit arrives through itemChanged and
 * is written with WriteGeneralSetting, then the whole grid is reloaded from storage. m_filling
 * stops that reload from writing back again.
 */
#include "ui/generic_setup_dlg.h"

#include "platform/general_settings.h"
#include "platform/prompt.h"
#include "ui/dialog_placement.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <limits>

namespace quintor {

namespace {

// All of these roles are stored on the name column, whichever column is being edited or drawn.
constexpr int kKindRole = Qt::UserRole;
constexpr int kLowestRole = Qt::UserRole + 1;
constexpr int kDescriptionRole = Qt::UserRole + 2;
constexpr int kMarkupRole = Qt::UserRole + 3;
constexpr int kNameColumn = 0;
constexpr int kValueColumn = 1;
// Share of the viewport given to the name column: a 500 px viewport gives it 350 px, and the
// stretched last section gets the rest.
constexpr int kNamePercent = 70;
constexpr int kMaxTextLength = 4096;

using Kind = GeneralSettingItem::Kind;

Kind kindOf(const QModelIndex &index)
{
    // Reads the kind from the name column, so it works for an index in either column.
    return static_cast<Kind>(index.siblingAtColumn(kNameColumn).data(kKindRole).toInt());
}

// Numbers take a spin box, texts a line; a check box is its own editor. Names written with
// markup are drawn with it.
class GenericGridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // The name column is never edited through the delegate.
        if (index.column() != kValueColumn)
            return nullptr;
        switch (kindOf(index)) {
        case Kind::Number: {
            auto *spin = new QSpinBox(parent);
            // Lower bound from the setting's lowest value; upper bound is INT_MAX.
            spin->setRange(index.siblingAtColumn(kNameColumn).data(kLowestRole).toInt(),
                           std::numeric_limits<int>::max());
            spin->setFrame(false);
            return spin;
        }
        case Kind::Text: {
            auto *line = new QLineEdit(parent);
            line->setMaxLength(kMaxTextLength);
            line->setFrame(false);
            return line;
        }
        // Switches are toggled through their user-checkable value cell; category rows are not
        // editable.
        case Kind::Bool:
        case Kind::Category:
            break;
        }
        return nullptr;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // Values are kept as text: text that is not a number gives 0, which the spin box then
        // raises to its minimum.
        const QString text = index.data(Qt::EditRole).toString();
        if (auto *spin = qobject_cast<QSpinBox *>(editor))
            spin->setValue(text.toInt());
        else if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setText(text);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
            // Commits text typed but not yet parsed, so value() matches what is shown.
            spin->interpretText();
            // Written back as a string; this fires itemChanged, which stores the setting.
            model->setData(index, QString::number(spin->value()), Qt::EditRole);
        } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            model->setData(index, line->text(), Qt::EditRole);
        }
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString markup = index.data(kMarkupRole).toString();
        // Only name cells with a markup caption are drawn as rich text; every other cell is drawn
        // normally.
        if (index.column() != kNameColumn || markup.isEmpty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The background, focus and selection are drawn with the text cleared, so the plain key is
        // not painted under the markup.
        opt.text.clear();
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : nullptr;
        if (!style)
            return;
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        QTextDocument doc;
        doc.setDocumentMargin(0);
        doc.setDefaultFont(opt.font);
        doc.setHtml(markup);
        QAbstractTextDocumentLayout::PaintContext context;
        const bool selected = opt.state & QStyle::State_Selected;
        context.palette.setColor(QPalette::Text,
                                 opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->save();
        // Centred vertically: a 20 px text rect and a 16 px document give an offset of 2 px from
        // the top.
        const int top = textRect.top() + (textRect.height() - static_cast<int>(doc.size().height())) / 2;
        painter->translate(textRect.left() + 2, top);
        context.clip = QRectF(0, 0, textRect.width() - 2, textRect.height());
        painter->setClipRect(context.clip);
        doc.documentLayout()->draw(painter, context);
        painter->restore();
    }
};

class GenericGrid : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QTreeWidget::resizeEvent(event);
        // Recomputed on every resize, so the name column keeps 70 % of the viewport.
        setColumnWidth(kNameColumn, viewport()->width() * kNamePercent / 100);
    }
};

} // namespace

CGenericSetupDlg::CGenericSetupDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Generic Application Settings"));
    setObjectName(QStringLiteral("GenericSetupDlg"));
    setSizeGripEnabled(true);

    m_grid = new GenericGrid(this);
    m_grid->setColumnCount(2);
    m_grid->setHeaderHidden(true);
    m_grid->setUniformRowHeights(true);
    m_grid->setItemDelegate(new GenericGridDelegate(m_grid));
    // Any trigger (click, current change, typing) opens the value editor at once.
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->header()->setStretchLastSection(true);
    m_description = new QLabel(this);
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for at least four lines of description.
    m_description->setMinimumHeight(m_description->fontMetrics().lineSpacing() * 4);
    m_description->setFrameShape(QFrame::StyledPanel);
    m_close = new QPushButton(QStringLiteral("Close"), this);
    // Return belongs to the grid's editors, never to Close.
    m_close->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_description);
    layout->addLayout(buttons);

    // BuildGrid fills m_items, which FillGrid walks, so it must come first.
    BuildGrid();
    FillGrid();

    // Connected after the first fill, so loading the values cannot write anything back.
    connect(m_grid, &QTreeWidget::itemChanged, this, &CGenericSetupDlg::OnItemChanged);
    connect(m_grid, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        m_description->setText(current ? current->data(kNameColumn, kDescriptionRole).toString() : QString());
    });
    // Close accepts; done() then saves the placement.
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);

    resize(520, 480);
    RestoreDialogPlacement(this, kGenericSetupPlacement);
}

void CGenericSetupDlg::BuildGrid()
{
    QTreeWidgetItem *category = nullptr;
    // Rows come in list order: a category row becomes the parent of the rows after it until the
    // next category. Rows before any category go to the root.
    for (const GeneralSettingItem &row : GeneralSettingItems()) {
        const bool isCategory = row.kind == Kind::Category;
        auto *item = isCategory
                         ? new QTreeWidgetItem(m_grid, {row.key})
                         : new QTreeWidgetItem(category ? category : m_grid->invisibleRootItem(), {row.key, QString()});
        item->setData(kNameColumn, kKindRole, static_cast<int>(row.kind));
        item->setData(kNameColumn, kLowestRole, row.lowest);
        item->setData(kNameColumn, kDescriptionRole, row.description);
        // A markup caption is stored only when it differs from the key; otherwise the key is drawn
        // as plain text.
        if (row.caption != row.key)
            item->setData(kNameColumn, kMarkupRole, row.caption);
        item->setToolTip(kNameColumn,
                         row.description.isEmpty() ? row.key : row.key + QLatin1Char('\n') + row.description);
        if (isCategory) {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setFirstColumnSpanned(true);
            QFont font = item->font(kNameColumn);
            font.setBold(true);
            item->setFont(kNameColumn, font);
            category = item;
            continue;
        }
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Switches become check boxes; numbers and texts are edited through the delegate.
        flags |= row.kind == Kind::Bool ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
        item->setFlags(flags);
        // Only setting rows are mapped, by key; a repeated key would replace the earlier item.
        m_items.insert(row.key, item);
    }
    m_grid->expandAll();
}

void CGenericSetupDlg::FillGrid()
{
    // Setting text and check states emits itemChanged; m_filling makes OnItemChanged ignore those
    // signals.
    m_filling = true;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        const GeneralSettingItem *setting = FindGeneralSetting(it.key());
        // Keys the lookup no longer knows keep whatever the grid showed before.
        if (!setting)
            continue;
        const QString value = ReadGeneralSetting(*setting);
        if (setting->kind == Kind::Bool)
            it.value()->setCheckState(kValueColumn, value == QStringLiteral("1") ? Qt::Checked : Qt::Unchecked);
        else
            it.value()->setText(kValueColumn, value);
    }
    m_filling = false;
}

void CGenericSetupDlg::OnItemChanged(QTreeWidgetItem *item, int column)
{
    // Ignores the name column and every change made while the grid is being filled.
    if (m_filling || column != kValueColumn)
        return;
    const QString key = item->text(kNameColumn);
    // Switches are sent as "1" or "0"; other kinds send the cell's text.
    const bool isSwitch = static_cast<Kind>(item->data(kNameColumn, kKindRole).toInt()) == Kind::Bool;
    const QString value =
        isSwitch ? (item->checkState(kValueColumn) == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"))
                 : item->text(kValueColumn);
    SetGridValue(key, value);
}

bool CGenericSetupDlg::SetGridValue(const QString &key, const QString &value)
{
    // Unknown keys are refused without a write.
    if (!m_items.contains(key))
        return false;
    const GeneralSettingResult result = WriteGeneralSetting(key, value);
    // A failed write shows an error; a refused value shows a warning.
    if (!result.ok)
        showMessage(result.message, result.writeFailed ? Prompt::Error : Prompt::Warning);
    // The grid shows what the profile holds, whether the value was taken or not.
    FillGrid();
    return result.ok;
}

// Returns what the grid shows: "1" or "0" for switches, the cell text otherwise, and an empty
// string for an unknown key.
QString CGenericSetupDlg::gridValue(const QString &key) const
{
    const QTreeWidgetItem *item = m_items.value(key);
    if (!item)
        return {};
    if (item->flags() & Qt::ItemIsUserCheckable)
        return item->checkState(kValueColumn) == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
    return item->text(kValueColumn);
}

void CGenericSetupDlg::done(int result)
{
    // Every way of closing goes through done(), so the placement is saved on each.
    SaveDialogPlacement(this, kGenericSetupPlacement);
    QDialog::done(result);
}

} // namespace quintor
