/*
 * Three dialogs over the document's categories. CDomainCatDlg lists the category names it is given
 * as a checklist, with some of them ticked, and the caller reads checkedCategories() once it
 * closes. CCatOrganizerDlg shows the document's category order as numbered rows and moves one
 * selected category up or down through MoveCategory, then rebuilds the list. CDomGroupEditorDlg
 * splits every domain row into two numbered lists, in or not in the chosen category, and moves
 * selections between them through AddDomainsToCategories and RemoveDomainsFromCategories. After
 * each change it rebuilds both lists from the document, and it remembers the chosen group in the
 * settings.
 */
#include "ui/category_dlgs.h"

#include "data/categories.h"
#include "data/document.h"
#include "platform/settings_keys.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quintor {

namespace {

// A list of numbered rows with the given headings and widths.
QTreeWidget *numberedList(const QStringList &headings, const QList<int> &widths, QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setHeaderLabels(headings);
    // Widths go to the first columns in order, so a column without a width keeps the default one.
    for (int c = 0; c < widths.size(); ++c)
        list->setColumnWidth(c, widths.at(c));
    return list;
}

QStringList selectedTexts(const QTreeWidget *list, int column)
{
    QStringList texts;
    // Walking the rows in turn gives the texts in the order the rows are shown.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        if (item->isSelected())
            texts << item->text(column);
    }
    return texts;
}

} // namespace

CDomainCatDlg::CDomainCatDlg(const QStringList &categories, const QStringList &checked, const QString &prompt,
                             const QString &domain, QWidget *parent)
    : QDialog(parent), m_prompt(new QLabel(prompt, this)), m_list(new QListWidget(this))
{
    // An empty domain means the dialog is for several domains, so it takes the general caption
    // instead of one naming the domain.
    setWindowTitle(domain.isEmpty() ? CategoryText::DialogCaption : CategoryText::OneDomainCaption.arg(domain));
    m_prompt->setWordWrap(true);
    m_list->setObjectName(QStringLiteral("CategoryList"));
    for (const QString &name : categories) {
        auto *item = new QListWidgetItem(name, m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // The match is exact and case-sensitive, and a checked name that is not among the
        // categories is simply dropped.
        item->setCheckState(checked.contains(name) ? Qt::Checked : Qt::Unchecked);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    resize(420, 360);
}

QStringList CDomainCatDlg::checkedCategories() const
{
    QStringList names;
    // The names come back in the order of the categories given to the constructor.
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->checkState() == Qt::Checked)
            names << m_list->item(i)->text();
    }
    return names;
}

CCatOrganizerDlg::CCatOrganizerDlg(CVelmarDoc &doc, QWidget *parent)
    : QDialog(parent), m_doc(doc),
      m_list(numberedList({QStringLiteral("#"), QStringLiteral("Category Name")}, {30, 200}, this)),
      m_up(new QPushButton(QStringLiteral("Move Up"), this)), m_down(new QPushButton(QStringLiteral("Move Dn"), this))
{
    setWindowTitle(CategoryText::ReorderCaption);
    m_list->setObjectName(QStringLiteral("CategoryOrder"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_up, &QPushButton::clicked, this, [this] { move(true); });
    connect(m_down, &QPushButton::clicked, this, [this] { move(false); });
    auto *side = new QVBoxLayout;
    side->addWidget(m_up);
    side->addWidget(m_down);
    side->addStretch(1);
    auto *row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    row->addLayout(side);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addWidget(buttons);
    // No row has the index -1, so the list opens with nothing selected.
    fill(-1);
    resize(340, 360);
}

void CCatOrganizerDlg::fill(int selected)
{
    m_list->clear();
    const QStringList &names = m_doc.domains().categories;
    for (int i = 0; i < names.size(); ++i)
        new QTreeWidgetItem(m_list, {QString::number(i + 1), names.at(i)});
    // topLevelItem gives null for an index out of range, so -1 or an index past the end selects
    // nothing.
    if (QTreeWidgetItem *item = m_list->topLevelItem(selected)) {
        item->setSelected(true);
        m_list->setCurrentItem(item);
        m_list->scrollToItem(item);
    }
}

void CCatOrganizerDlg::move(bool up)
{
    // The press is recorded even when the move below then does nothing.
    m_pressed = true;
    const QList<QTreeWidgetItem *> selected = m_list->selectedItems();
    // The list allows extended selection, but a move only happens with exactly one row selected.
    // With none or several selected, the press changes nothing.
    if (selected.size() != 1)
        return;
    // The index MoveCategory returns is selected again after the refill, so the next press acts on
    // the same category.
    const int at = MoveCategory(m_doc, m_list->indexOfTopLevelItem(selected.first()), up);
    fill(at);
}

CDomGroupEditorDlg::CDomGroupEditorDlg(CVelmarDoc &doc, QWidget *parent)
    : QDialog(parent), m_doc(doc), m_group(new QComboBox(this)),
      m_in(numberedList({QStringLiteral("#"), QStringLiteral("Domain")}, {70, 250}, this)),
      m_out(numberedList({QStringLiteral("#"), QStringLiteral("Domain")}, {70, 250}, this)),
      m_remove(new QPushButton(QStringLiteral("Remove Selection >>"), this)),
      m_add(new QPushButton(QStringLiteral("<< Add Selection"), this)),
      m_selectIn(new QPushButton(QStringLiteral("^ Select All"), this)),
      m_selectOut(new QPushButton(QStringLiteral("Select All ^"), this))
{
    setWindowTitle(CategoryText::EditorCaption);
    m_in->setObjectName(QStringLiteral("InGroup"));
    m_out->setObjectName(QStringLiteral("NotInGroup"));
    for (QTreeWidget *list : {m_in, m_out})
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);

    const QStringList names = EditableCategories(doc.domains());
    m_group->addItems(names);
    const QString remembered = FindCategory(doc.domains(), Setting::DomainGroupEditorGroup.get());
    // When the remembered group is no longer an editable category, indexOf gives -1 and the first
    // group is taken. With no groups at all, the combo stays empty and group() is empty.
    const qsizetype at = names.indexOf(remembered);
    m_group->setCurrentIndex(at < 0 ? 0 : static_cast<int>(at));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Domains in the group"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Domains not in the group"), this), 0, 2);
    grid->addWidget(m_in, 1, 0);
    grid->addWidget(m_out, 1, 2);
    auto *middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(m_remove);
    middle->addWidget(m_add);
    middle->addStretch(1);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(m_selectIn, 2, 0, Qt::AlignLeft);
    grid->addWidget(m_selectOut, 2, 2, Qt::AlignLeft);
    grid->setRowStretch(1, 1);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Select a domain group to manage: "), this));
    top->addWidget(m_group, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid, 1);
    layout->addWidget(buttons);

    // This is connected only after the starting index is set, so choosing the remembered group
    // neither writes it back nor fills the lists before the single fill() below.
    connect(m_group, &QComboBox::currentIndexChanged, this, [this] {
        Setting::DomainGroupEditorGroup.set(group());
        fill();
    });
    connect(m_remove, &QPushButton::clicked, this, [this] { moveSelection(false); });
    connect(m_add, &QPushButton::clicked, this, [this] { moveSelection(true); });
    connect(m_selectIn, &QPushButton::clicked, m_in, &QTreeWidget::selectAll);
    connect(m_selectOut, &QPushButton::clicked, m_out, &QTreeWidget::selectAll);
    fill();
    resize(760, 480);
}

QString CDomGroupEditorDlg::group() const
{
    return m_group->currentText();
}

void CDomGroupEditorDlg::fill()
{
    m_in->clear();
    m_out->clear();
    const CDomainManagerData &table = m_doc.domains();
    const QString category = group();
    QList<QTreeWidgetItem *> in;
    QList<QTreeWidgetItem *> out;
    for (int row = 0; row < table.GetSize(); ++row) {
        // With no group chosen (empty text), every row lands in the "not in the group" list.
        const bool member = !category.isEmpty() && IsCategoryMember(table, row, category);
        QList<QTreeWidgetItem *> &side = member ? in : out;
        // Each list numbers its own rows from 1. For rows A (in), B (out) and C (in), A gets 1 and
        // C gets 2 on the left, and B gets 1 on the right.
        side << new QTreeWidgetItem({QString::number(side.size() + 1), table.GetText(row, Col::Domain)});
    }
    // Added at once: one insertion per list instead of one per row.
    m_in->addTopLevelItems(in);
    m_out->addTopLevelItems(out);
}

void CDomGroupEditorDlg::moveSelection(bool add)
{
    const QString category = group();
    // Adding takes the selection from the "not in" list and removing takes it from the "in" list.
    // Column 1 holds the domain name.
    const QStringList domains = selectedTexts(add ? m_out : m_in, 1);
    if (category.isEmpty() || domains.isEmpty())
        return;
    if (add)
        AddDomainsToCategories(m_doc, domains, {category});
    else
        RemoveDomainsFromCategories(m_doc, domains, {category});
    // The rebuild renumbers both lists and clears the selection, so moved domains show up
    // unselected on their new side.
    fill();
}

} // namespace quintor
