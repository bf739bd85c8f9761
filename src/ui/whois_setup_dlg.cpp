/*
 * Edits whois settings for every listed TLD, for one TLD or for one whois server, depending on the
 * mode given to the dialog. A TLD list with find, add and delete sits beside a two-column property
 * grid: PropertyGrid sizes the name column, and GridDelegate supplies the value editors. Choosing
 * a TLD calls FillGrid, which reads the current server's values through the whois settings
 * functions and shows them, greying built-in defaults. An edit reaches OnGridValueChanged through
 * itemChanged, SetGridValue writes it, and FillGrid reads everything back; FillGrid blocks the
 * grid's signals so that showing values never loops back into writes. The free functions at the
 * end turn a domain or a result row's server into a request and open the dialog modally.
 */
#include "ui/whois_setup_dlg.h"

#include "net/tld_table.h"
#include "platform/prompt.h"
#include "ui/dialog_placement.h"
#include "ui/tld_picker.h"
#include "whois/rdap_record.h"
#include "whois/whois_settings.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace quintor {

namespace {

// The editors stop at the length a value can be stored with.
constexpr int kMaxStoredValueLength = kMaxWhoisValueLength;

// Every per-item role lives on the name column, whichever column the view is asking about.
constexpr int kKindRole = Qt::UserRole;
constexpr int kDescriptionRole = Qt::UserRole + 1;
// Set on the name column while the value column shows a built-in default, not a stored value.
constexpr int kDefaultShownRole = Qt::UserRole + 2;

// The grid has two columns: setting names on the left and their values on the right.
constexpr int kNameColumn = 0;
constexpr int kValueColumn = 1;
constexpr int kNamePercent = 35;
// The names may take more than their share to be read whole, but leave the values this much.
constexpr int kMinValuePercent = 40;
constexpr int kMultiLineEditorLines = 6;

// Shown for the date format when the server has none stored.
const QString kAuto = QStringLiteral("Auto");

// Goes through siblingAtColumn, so callers may pass an index of either column and still read the
// roles kept on the name column.
CWhoisSetupDlg::ItemKind kindOf(const QModelIndex &index)
{
    return static_cast<CWhoisSetupDlg::ItemKind>(index.siblingAtColumn(kNameColumn).data(kKindRole).toInt());
}

QString captionOf(const QModelIndex &index)
{
    return index.siblingAtColumn(kNameColumn).data().toString();
}

bool showsDefault(const QModelIndex &index)
{
    return index.siblingAtColumn(kNameColumn).data(kDefaultShownRole).toBool();
}

// Stored token lists may come with CR LF; the editor works with plain line feeds.
QString withLineFeeds(QString text)
{
    // CR LF must be replaced before lone CRs: "a\r\nb\rc" becomes "a\nb\nc", whereas the other
    // order would turn each CR LF into two line feeds.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Keeps a multi-line editor within the stored length by dropping what was just typed or
// pasted beyond it.
void capLength(QPlainTextEdit *edit)
{
    QString text = edit->toPlainText();
    // The excess is how far the editor now is over the limit; zero or less leaves the text alone.
    const int excess = static_cast<int>(text.size()) - kMaxStoredValueLength;
    if (excess <= 0)
        return;
    QTextCursor cursor = edit->textCursor();
    const int end = cursor.position();
    // The characters just before the cursor are taken to be the newest ones. With the text 5 over
    // the limit and the cursor at 60, characters 55 to 60 are removed.
    const int start = std::max(0, end - excess);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // When the cursor sits earlier than the excess (say at 3 with 5 too many), clamping at 0
    // removes too little, so the text read before the removal is cut at the limit instead and the
    // cursor goes to the end.
    if (edit->toPlainText().size() > kMaxStoredValueLength) {
        text.truncate(kMaxStoredValueLength);
        edit->setPlainText(text);
        edit->moveCursor(QTextCursor::End);
    }
}

// The value column's editors: a line, a number, a choice, or several lines (Return starts a
// new line there; Tab or leaving the editor commits).
class GridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // Only the value column gets an editor; a null editor means nothing opens on the name
        // column.
        if (index.column() != kValueColumn)
            return nullptr;
        switch (kindOf(index)) {
        case CWhoisSetupDlg::NumberItem: {
            auto *spin = new QSpinBox(parent);
            // The spin box limits come from the setting's caption, so every number item has its
            // own range.
            const WhoisNumberRange range = WhoisValueRange(captionOf(index));
            spin->setRange(range.lowest, range.highest);
            spin->setFrame(false);
            return spin;
        }
        case CWhoisSetupDlg::ChoiceItem: {
            auto *combo = new QComboBox(parent);
            // The protocol item offers the protocol choices; every other choice item gets the date
            // formats.
            combo->addItems(captionOf(index) == kProtocolGridItem ? LookupProtocolChoices() : WhoisDateFormatChoices());
            return combo;
        }
        case CWhoisSetupDlg::MultiLineItem: {
            auto *edit = new QPlainTextEdit(parent);
            edit->setTabChangesFocus(true);
            edit->setLineWrapMode(QPlainTextEdit::NoWrap);
            // The blocker keeps the edits made by capLength from firing textChanged again while
            // the capping is still under way.
            QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] {
                const QSignalBlocker blocker(edit);
                capLength(edit);
            });
            return edit;
        }
        // Text items, like any kind not handled above, fall out of the switch to a single-line
        // editor.
        case CWhoisSetupDlg::TextItem:
            break;
        }
        auto *line = new QLineEdit(parent);
        line->setMaxLength(kMaxStoredValueLength);
        line->setFrame(false);
        return line;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // A default in force is offered as a hint: what is typed becomes the server's own value.
        if (showsDefault(index)) {
            // Only the plain-text and line editors take the hint; a spin box or combo box falls
            // through to the regular path below.
            const QString hint = withLineFeeds(index.data(Qt::EditRole).toString());
            if (auto *edit = qobject_cast<QPlainTextEdit *>(editor)) {
                edit->setPlaceholderText(hint);
                edit->clear();
                return;
            }
            if (auto *line = qobject_cast<QLineEdit *>(editor)) {
                line->setPlaceholderText(hint);
                line->clear();
                return;
            }
        }
        const QString text = index.data(Qt::EditRole).toString();
        if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
            spin->setValue(text.toInt());
        } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // findText with MatchFixedString ignores letter case; text that matches nothing gives
            // -1, which the max turns into the first choice.
            combo->setCurrentIndex(std::max(0, combo->findText(text, Qt::MatchFixedString)));
        } else if (auto *edit = qobject_cast<QPlainTextEdit *>(editor)) {
            edit->setPlainText(withLineFeeds(text));
        } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->setText(text);
        }
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        QString text;
        if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
            // interpretText takes in digits that were typed but not yet applied, so the committed
            // number is the one on screen.
            spin->interpretText();
            text = QString::number(spin->value());
        } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            text = combo->currentText();
        } else if (auto *edit = qobject_cast<QPlainTextEdit *>(editor)) {
            text = edit->toPlainText();
            // An untouched list keeps its stored line ends.
            if (!showsDefault(index) && text == withLineFeeds(index.data(Qt::EditRole).toString()))
                return;
        } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            text = line->text();
        }
        // Leaving a default untouched stores nothing: the default stays in force as a default.
        if (showsDefault(index) && text.isEmpty())
            return;
        // On a QTreeWidget this raises itemChanged, which OnGridValueChanged turns into a stored
        // value.
        model->setData(index, text, Qt::EditRole);
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override
    {
        QRect rect = option.rect;
        if (kindOf(index) == CWhoisSetupDlg::MultiLineItem) {
            // Six text lines plus 8 pixels: with a 16-pixel line spacing the editor is 104 pixels
            // tall, and it never becomes shorter than the row itself.
            const int height = editor->fontMetrics().lineSpacing() * kMultiLineEditorLines + 8;
            rect.setHeight(std::max(rect.height(), height));
        }
        editor->setGeometry(rect);
    }

protected:
    // Return belongs to the multi-line editor; Tab and Backtab end its edit as they end any other.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // The base filter leaves Tab inside a plain-text editor, so the key is caught here before
        // the base sees it.
        auto *edit = qobject_cast<QPlainTextEdit *>(object);
        if (edit && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                // The value is committed before the editor closes, so it is stored. EditNextItem
                // or EditPreviousItem then moves the view on, and returning true keeps the key out
                // of the editor.
                emit commitData(edit);
                emit closeEditor(edit, key == Qt::Key_Tab ? EditNextItem : EditPreviousItem);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // A list of tokens shows on one row, its lines separated by a return mark.
        if (index.column() == kValueColumn && kindOf(index) == CWhoisSetupDlg::MultiLineItem) {
            QString text = withLineFeeds(option->text);
            // Each line feed becomes a spaced arrow, so "a\nb" is drawn as "a ↵ b" on the single
            // grid row.
            text.replace(QLatin1Char('\n'), QStringLiteral(" %1 ").arg(QChar(0x21B5)));
            option->text = text;
        }
    }
};

// The grid keeps its name column at a share of the width, widened so that the names can be
// read whole as long as the values keep room; a name cut short still shows whole as a tip.
class PropertyGrid : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

    void fitNameColumn()
    {
        const int width = viewport()->width();
        // The name column is kept between share and most. At a width of 1000, share is 350 and
        // most is 600: a widest name of 420 gives 420, one of 800 is held to 600, and one of 200
        // is raised to 350.
        const int share = width * kNamePercent / 100;
        const int most = width * (100 - kMinValuePercent) / 100;
        setColumnWidth(kNameColumn, std::max(share, std::min(widestName(), most)));
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QTreeWidget::resizeEvent(event);
        // The column is refitted after the base class has laid out the viewport, so the new
        // viewport width is the one used.
        fitNameColumn();
    }

private:
    int widestName() const
    {
        int widest = 0;
        // Only the child items are measured; category rows span both columns and are skipped.
        for (int i = 0; i < topLevelItemCount(); ++i) {
            const QTreeWidgetItem *category = topLevelItem(i);
            for (int j = 0; j < category->childCount(); ++j) {
                const QTreeWidgetItem *item = category->child(j);
                // Each item's own font is used, so a bold or otherwise styled name is measured as
                // drawn.
                const QFontMetrics metrics(item->font(kNameColumn));
                widest = std::max(widest, metrics.horizontalAdvance(item->text(kNameColumn)));
            }
        }
        // The item's indentation, its text margins on both sides and a little air.
        const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 8;
        return widest + indentation() + margins;
    }
};

} // namespace

CWhoisSetupDlg::CWhoisSetupDlg(Mode mode, const QString &tldOrServer, QWidget *parent) : QDialog(parent), m_mode(mode)
{
    setWindowTitle(QStringLiteral("Domain Whois Setup"));
    setObjectName(QStringLiteral("WhoisSetupDlg"));
    // In AllTlds mode neither field is set, and the target comes from the list selection instead.
    if (mode == OneTld)
        m_tld = tldOrServer;
    else if (mode == OneServer)
        m_server = tldOrServer;

    m_findEdit = new QLineEdit(this);
    m_findEdit->setObjectName(QStringLiteral("FindTld"));
    m_findEdit->setPlaceholderText(QStringLiteral("Find a TLD"));
    m_findEdit->setClearButtonEnabled(true);
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_addFoundButton = new QPushButton(this);
    m_addFoundButton->setObjectName(QStringLiteral("AddFoundTld"));
    // Stays hidden until the find box names a TLD that the TLD table knows but the list does not
    // have.
    m_addFoundButton->hide();
    m_addEdit = new QLineEdit(this);
    m_addEdit->setMaxLength(kMaxStoredValueLength);
    m_addButton = new QPushButton(QStringLiteral("Add"), this);
    m_deleteButton = new QPushButton(QStringLiteral("Delete Selected"), this);
    m_closeButton = new QPushButton(QStringLiteral("Close"), this);
    // Return belongs to the add edit and to the grid's editors, never to Close.
    for (QPushButton *button : {m_addFoundButton, m_addButton, m_deleteButton, m_closeButton})
        button->setAutoDefault(false);

    m_grid = new PropertyGrid(this);
    m_grid->setColumnCount(2);
    m_grid->setHeaderHidden(true);
    m_grid->setRootIsDecorated(true);
    m_grid->setUniformRowHeights(true);
    m_grid->setItemDelegate(new GridDelegate(m_grid));
    // Any trigger opens the value editor, so a single click or a key press starts an edit.
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->header()->setStretchLastSection(true);
    m_description = new QLabel(this);
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Keeps room for three lines of description even while the description is empty.
    m_description->setMinimumHeight(m_description->fontMetrics().lineSpacing() * 3);
    m_description->setFrameShape(QFrame::StyledPanel);

    auto *addRow = new QHBoxLayout;
    addRow->addWidget(m_addEdit, 1);
    addRow->addWidget(m_addButton);
    auto *left = new QVBoxLayout;
    left->addWidget(m_findEdit);
    left->addWidget(m_list, 1);
    left->addWidget(m_addFoundButton);
    left->addLayout(addRow);
    left->addWidget(m_deleteButton);
    auto *right = new QVBoxLayout;
    right->addWidget(m_grid, 1);
    right->addWidget(m_description);
    auto *top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(right, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    // With a single TLD or server there is no list to choose from, so the list and its controls
    // are hidden.
    if (mode != AllTlds) {
        for (QWidget *w : std::initializer_list<QWidget *>{m_findEdit, m_list, m_addEdit, m_addButton, m_deleteButton})
            w->hide();
    }

    // The grid is built before itemChanged is connected, so filling in captions writes nothing.
    BuildGrid();

    connect(m_grid, &QTreeWidget::itemChanged, this, &CWhoisSetupDlg::OnGridValueChanged);
    connect(m_grid, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { ShowDescription(current); });
    // A click on an editable setting's name opens the editor on its value.
    connect(m_grid, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int column) {
        if (column == kNameColumn && (item->flags() & Qt::ItemIsEditable))
            m_grid->editItem(item, kValueColumn);
    });
    connect(m_list, &QListWidget::currentRowChanged, this, &CWhoisSetupDlg::OnTldSelected);
    connect(m_findEdit, &QLineEdit::textChanged, this, &CWhoisSetupDlg::OnFindTld);
    // Return adds the table TLD offered by the button when there is one; otherwise it moves focus
    // into the list.
    connect(m_findEdit, &QLineEdit::returnPressed, this, [this] {
        if (!m_foundTld.isEmpty())
            OnAddFoundTld();
        else
            m_list->setFocus(Qt::TabFocusReason);
    });
    // The filter catches Down in the find box; see eventFilter.
    m_findEdit->installEventFilter(this);
    connect(m_addFoundButton, &QPushButton::clicked, this, &CWhoisSetupDlg::OnAddFoundTld);
    connect(m_addButton, &QPushButton::clicked, this, &CWhoisSetupDlg::OnAddTld);
    connect(m_addEdit, &QLineEdit::returnPressed, this, &CWhoisSetupDlg::OnAddTld);
    connect(m_deleteButton, &QPushButton::clicked, this, &CWhoisSetupDlg::OnDeleteTld);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);

    // A starting size is set before the saved placement is restored.
    resize(mode == AllTlds ? 720 : 520, 560);
    RestoreDialogPlacement(this, kWhoisSetupPlacement);

    // LoadList ends in FillGrid, so every mode starts with its values shown.
    if (mode == AllTlds)
        LoadList(0);
    else
        FillGrid();
}

void CWhoisSetupDlg::BuildGrid()
{
    // The TLD row is present except for a server and is always read-only; the server row is
    // read-only only in OneServer mode. The protocol is a per-TLD setting and is left out for a
    // server.
    QTreeWidgetItem *server =
        AddCategory(m_mode == OneServer ? QStringLiteral("The Whois Server") : QStringLiteral("TLD & Whois Server"));
    if (m_mode != OneServer)
        AddItem(server, kTldGridItem, TextItem, QStringLiteral("The TLD"), true);
    AddItem(server, kWhoisServerGridItem, TextItem, QStringLiteral("The whois server to use for this TLD."),
            m_mode == OneServer);
    if (m_mode != OneServer)
        AddItem(server, kProtocolGridItem, ChoiceItem,
                QStringLiteral("auto: RDAP when the RDAP bootstrap lists this TLD, else whois (and whois when the "
                               "RDAP service cannot be reached); rdap: RDAP only; whois: whois only."));

    QTreeWidgetItem *essential = AddCategory(QStringLiteral("Essential Settings"));
    AddItem(essential, WhoisValue::CommandLine, TextItem,
            QStringLiteral("Optional query prefix / command line argument."));
    AddItem(essential, WhoisValue::Port, NumberItem, QStringLiteral("The whois port. Normally this is 43."));
    AddItem(essential, WhoisValue::SearchToken, TextItem,
            QStringLiteral("The token text string present in whois record when the domain is not registered."));
    AddItem(essential, WhoisValue::DateFormat, ChoiceItem, QString());

    QTreeWidgetItem *connection = AddCategory(QStringLiteral("Connection Settings"));
    AddItem(connection, WhoisValue::MaxConnections, NumberItem,
            QStringLiteral("The maximum number of simultaneous connections that can be made to the whois server."));
    AddItem(connection, WhoisValue::IntervalSecs, NumberItem,
            QStringLiteral("The minimum delay between two connections to the server."));

    QTreeWidgetItem *formatting = AddCategory(QStringLiteral("Whois Record Formatting"));
    AddItem(formatting, WhoisValue::CleanupToken1, TextItem,
            QStringLiteral("Used to cleanup the whois data record by removing the text to the left of this token "
                           "string."));
    AddItem(formatting, WhoisValue::CleanupToken2, TextItem,
            QStringLiteral("Used to cleanup the whois data record by removing the text to the right of this token "
                           "string."));

    QTreeWidgetItem *extraction = AddCategory(QStringLiteral("Data Extraction Tokens"));
    // Extraction tokens are multi-line lists without descriptions; their built-in defaults appear
    // through FillGrid.
    for (const QString &name : ExtractionTokenNames())
        AddItem(extraction, name, MultiLineItem, QString());

    QTreeWidgetItem *alternate = AddCategory(QStringLiteral("Alternate Whois"));
    AddItem(alternate, WhoisValue::HttpProxy, TextItem,
            QStringLiteral("Alternate whois lookup from a web server. You will need to specify the http path to the "
                           "script. Any {D} in the script path will be replaced with the actual domain name."));

    m_grid->expandAll();
    // m_grid is created as a PropertyGrid in the constructor, so the cast matches the object.
    // Fitting now sizes the column to the names just added.
    static_cast<PropertyGrid *>(m_grid)->fitNameColumn();
}

QTreeWidgetItem *CWhoisSetupDlg::AddCategory(const QString &caption)
{
    auto *item = new QTreeWidgetItem(m_grid, {caption});
    // A category row is enabled but neither selectable nor editable, and it spans both columns.
    item->setFlags(Qt::ItemIsEnabled);
    item->setFirstColumnSpanned(true);
    QFont font = item->font(kNameColumn);
    font.setBold(true);
    item->setFont(kNameColumn, font);
    return item;
}

void CWhoisSetupDlg::AddItem(QTreeWidgetItem *category, const QString &caption, ItemKind kind,
                             const QString &description, bool readOnly)
{
    auto *item = new QTreeWidgetItem(category, {caption, QString()});
    // The kind decides the delegate's editor; the description is shown below the grid when the
    // item becomes current.
    item->setData(kNameColumn, kKindRole, static_cast<int>(kind));
    item->setData(kNameColumn, kDescriptionRole, description);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!readOnly)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    // The tip holds the whole name, which a narrow grid may cut short, and what the item is for.
    item->setToolTip(kNameColumn, description.isEmpty() ? caption : caption + QLatin1Char('\n') + description);
    if (!description.isEmpty())
        item->setToolTip(kValueColumn, description);
    // Items are found by caption, so each caption names one setting in SetShownValue, gridValue
    // and SetGridValue.
    m_items.insert(caption, item);
}

QString CWhoisSetupDlg::currentTld() const
{
    // A server edited on its own has no TLD; with one TLD the TLD is fixed; otherwise it is the
    // list's current row, or empty when none is current.
    if (m_mode == OneServer)
        return {};
    if (m_mode == OneTld)
        return m_tld;
    const QListWidgetItem *item = m_list->currentItem();
    return item ? item->text() : QString();
}

QString CWhoisSetupDlg::currentServer() const
{
    if (m_mode == OneServer)
        return m_server;
    const QString tld = currentTld();
    if (tld.isEmpty())
        return {};
    // The server is looked up for a made-up domain under the TLD: "co.uk" asks for "domain.co.uk".
    return GetWhoisServerForDomain(QStringLiteral("domain.") + tld);
}

void CWhoisSetupDlg::SetShownValue(const QString &caption, const QString &value, const QString &builtIn)
{
    QTreeWidgetItem *item = m_items.value(caption);
    if (!item)
        return;
    // An empty value with a built-in default shows the default in force, greyed.
    const bool isDefault = value.isEmpty() && !builtIn.isEmpty();
    item->setText(kValueColumn, isDefault ? builtIn : value);
    item->setData(kNameColumn, kDefaultShownRole, isDefault);
    if (isDefault)
        item->setForeground(kValueColumn, m_grid->palette().brush(QPalette::Disabled, QPalette::Text));
    else
        item->setData(kValueColumn, Qt::ForegroundRole, QVariant());
}

bool CWhoisSetupDlg::showsDefault(const QString &caption) const
{
    const QTreeWidgetItem *item = m_items.value(caption);
    return item && item->data(kNameColumn, kDefaultShownRole).toBool();
}

void CWhoisSetupDlg::FillGrid()
{
    // Showing values is not editing them.
    const QSignalBlocker blocker(m_grid);
    // The blocker keeps the setText calls below from raising itemChanged, which would otherwise
    // write every shown value back.
    const QString server = currentServer();
    SetShownValue(kTldGridItem, currentTld());
    SetShownValue(kWhoisServerGridItem, server);
    SetShownValue(kProtocolGridItem,
                  currentTld().isEmpty() ? QString() : LookupProtocolName(GetTldProtocol(currentTld())));

    // A TLD without a server has no record to show. Reading one under an empty name would
    // even be harmful: the lazy defaults restore every server's defaults when given no server.
    const bool hasRecord = !server.isEmpty();
    // Every setting except the TLD, server and protocol rows is disabled when there is no server
    // record.
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        if (it.key() != kTldGridItem && it.key() != kWhoisServerGridItem && it.key() != kProtocolGridItem)
            it.value()->setDisabled(!hasRecord);
    }
    if (!hasRecord) {
        // Stale values from a previously selected TLD are cleared.
        for (const QString &name : WhoisEditorValueNames())
            SetShownValue(name, QString());
        return;
    }

    // The search token first: its defaults bring the port and the command line along.
    SetShownValue(WhoisValue::SearchToken, GetSearchToken(server));
    SetShownValue(WhoisValue::CommandLine, GetWhoisCommandLine(server));
    SetShownValue(WhoisValue::Port, QString::number(GetWhoisPort(server)));
    const QString dateFormat = GetDateFormat(server);
    // An empty stored date format is shown as the Auto choice.
    SetShownValue(WhoisValue::DateFormat, dateFormat.isEmpty() ? kAuto : dateFormat);
    SetShownValue(WhoisValue::MaxConnections, QString::number(GetMaxConnections(server)));
    SetShownValue(WhoisValue::IntervalSecs, QString::number(GetIntervalSecs(server)));
    SetShownValue(WhoisValue::CleanupToken1, GetCleanupToken(server, 0));
    SetShownValue(WhoisValue::CleanupToken2, GetCleanupToken(server, 1));
    SetShownValue(WhoisValue::HttpProxy, GetHttpProxy(server));
    for (const QString &name : ExtractionTokenNames())
        SetShownValue(name, ReadWhoisString(server, name), BuiltInListText(BuiltInListForTokenName(name)));
}

// Returns the shown text, which is the greyed built-in default when no value is stored.
QString CWhoisSetupDlg::gridValue(const QString &caption) const
{
    const QTreeWidgetItem *item = m_items.value(caption);
    return item ? item->text(kValueColumn) : QString();
}

bool CWhoisSetupDlg::SetGridValue(const QString &caption, const QString &value)
{
    const QTreeWidgetItem *item = m_items.value(caption);
    // Refused when the caption is unknown, the item is read-only or the value is longer than can
    // be stored.
    if (!item || !(item->flags() & Qt::ItemIsEditable) || value.size() > kMaxStoredValueLength)
        return false;

    if (caption == kWhoisServerGridItem) {
        const QString tld = currentTld();
        // Changing the server changes which record the grid shows, so the whole grid is read
        // again.
        if (tld.isEmpty() || !SetTldWhoisServer(tld, value))
            return false;
        FillGrid();
        return true;
    }

    if (caption == kProtocolGridItem) {
        // A failed protocol write is reported as an error; any other refusal is reported as a
        // warning.
        if (const WhoisValueResult result = SetTldProtocolText(currentTld(), value); !result.ok) {
            showMessage(result.message, result.writeFailed ? Prompt::Error : Prompt::Warning);
            return false;
        }
        FillGrid();
        return true;
    }

    const QString server = currentServer();
    // Without a server there is no record to write into.
    if (server.isEmpty())
        return false;
    if (const WhoisValueResult result = SetWhoisValue(server, caption, value); !result.ok) {
        // The grid puts the old value back; the user learns why (out of range, or not saved).
        showMessage(result.message, result.writeFailed ? Prompt::Error : Prompt::Warning);
        return false;
    }
    FillGrid();
    return true;
}

void CWhoisSetupDlg::OnGridValueChanged(QTreeWidgetItem *item, int column)
{
    // Edits of the name column are captions, not settings, and are ignored.
    if (column != kValueColumn)
        return;
    // A refused value must not stay on show as if it had been stored.
    if (!SetGridValue(item->text(kNameColumn), item->text(kValueColumn)))
        FillGrid();
}

void CWhoisSetupDlg::OnTldSelected()
{
    // Reads everything again for the newly current TLD.
    FillGrid();
}

void CWhoisSetupDlg::ShowDescription(QTreeWidgetItem *item)
{
    m_description->setText(item ? item->data(kNameColumn, kDescriptionRole).toString() : QString());
}

void CWhoisSetupDlg::LoadList(int selectRow)
{
    {
        // The blocker stops setCurrentRow from reaching OnTldSelected, so the grid is filled once,
        // after the list is complete.
        const QSignalBlocker blocker(m_list);
        QStringList tlds;
        LoadTldList(tlds);
        m_list->clear();
        m_list->addItems(tlds);
        if (m_list->count() > 0)
            m_list->setCurrentRow(std::clamp(selectRow, 0, m_list->count() - 1));
    }
    FillGrid();
}

void CWhoisSetupDlg::OnAddTld()
{
    AddTld(m_addEdit->text().trimmed(), QString());
}

void CWhoisSetupDlg::AddTld(const QString &tld, const QString &server)
{
    // An empty name is ignored, which also covers an add box holding only spaces.
    if (tld.isEmpty())
        return;
    {
        const QSignalBlocker blocker(m_list);
        // The store finds TLDs without regard to case: "COM" is the listed "com", and
        // adding it anew would clear com's server.
        const QList<QListWidgetItem *> listed = m_list->findItems(tld, Qt::MatchFixedString);
        if (!listed.isEmpty()) {
            m_list->setCurrentItem(listed.first());
        } else if (SetTldWhoisServer(tld, server)) {
            m_list->addItem(tld);
            m_list->setCurrentRow(m_list->count() - 1);
        }
        m_list->scrollToItem(m_list->currentItem());
    }
    // Runs once, after the blocker is gone, for whichever row ended up current.
    FillGrid();
}

void CWhoisSetupDlg::OnFindTld(const QString &text)
{
    // ".CO" and "co" are treated the same: letter case and leading dots are dropped.
    QString typed = text.trimmed().toLower();
    while (typed.startsWith(u'.'))
        typed.remove(0, 1);
    // The offer is reset on every keystroke and made again only if this text finds a table entry.
    m_foundTld.clear();
    m_foundServer.clear();
    m_addFoundButton->hide();
    if (typed.isEmpty())
        return;
    int exact = -1;
    int first = -1;
    // The loop stops at an exact match but keeps the first filter match. With "co" over com and
    // co, first is 0, then exact is 1, and row 1 is selected.
    for (int row = 0; row < m_list->count() && exact < 0; ++row) {
        const QString tld = m_list->item(row)->text();
        if (tld.compare(typed, Qt::CaseInsensitive) == 0)
            exact = row;
        else if (first < 0 && TldMatchesFilter(tld, typed))
            first = row;
    }
    if (const int row = exact >= 0 ? exact : first; row >= 0) {
        m_list->setCurrentRow(row);
        m_list->scrollToItem(m_list->currentItem());
    }
    // An exact match is already listed, so there is nothing to offer for adding.
    if (exact >= 0)
        return;
    // The table entry may lack a whois host, and the button text then says so.
    const std::shared_ptr<const TldTable> table = CurrentTldTable();
    const TldEntry *entry = table->find(typed);
    if (!entry)
        return;
    m_foundTld = entry->tld;
    m_foundServer = entry->whoisHost;
    m_addFoundButton->setText(m_foundServer.isEmpty()
                                  ? QStringLiteral("Add \"%1\" (no public whois host is known)").arg(m_foundTld)
                                  : QStringLiteral("Add \"%1\" with whois host %2").arg(m_foundTld, m_foundServer));
    m_addFoundButton->show();
}

void CWhoisSetupDlg::OnAddFoundTld()
{
    if (m_foundTld.isEmpty())
        return;
    AddTld(m_foundTld, m_foundServer);
    // Running the find again against the longer list lets it see the added TLD, which hides the
    // button when the match is now exact.
    OnFindTld(m_findEdit->text());
}

bool CWhoisSetupDlg::eventFilter(QObject *watched, QEvent *event)
{
    // Down goes from the find box into the list, where the match is selected.
    if (watched == m_findEdit && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down) {
        // The key is consumed so the line edit does not act on it as well.
        m_list->setFocus(Qt::TabFocusReason);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CWhoisSetupDlg::OnDeleteTld()
{
    QStringList tlds;
    QStringList servers;
    // The stored lists are read afresh, since they are rewritten as a whole below.
    LoadTldServerList(tlds, servers);
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    // Rows are matched to the stored lists by position, so nothing is deleted when their counts
    // differ.
    if (selected.isEmpty() || tlds.size() != m_list->count())
        return;
    const int row = m_list->row(selected.first());
    const QString tld = selected.first()->text();
    if (askQuestion(QStringLiteral("About to delete settings for \"%1\"\n\nAre you sure?").arg(tld), Prompt::YesNo) !=
        Prompt::Yes)
        return;

    // The TLD and server lists run in parallel and lose the same row.
    tlds.removeAt(row);
    servers.removeAt(row);
    // Deleting the last TLD writes the default list and shows it again.
    if (tlds.isEmpty()) {
        WriteDefaultTldList();
        LoadList(0);
        return;
    }
    SaveTldServerList(tlds, servers);
    {
        const QSignalBlocker blocker(m_list);
        delete m_list->takeItem(row);
        // The row that moved up is selected, or the new last one: deleting row 4 of 5 leaves rows
        // 0 to 3 and selects 3.
        m_list->setCurrentRow(std::min(row, m_list->count() - 1));
    }
    FillGrid();
}

void CWhoisSetupDlg::done(int result)
{
    // done is called on every accept or reject, so the placement is saved however the dialog
    // closes.
    SaveDialogPlacement(this, kWhoisSetupPlacement);
    QDialog::done(result);
}

WhoisSetupRequest WhoisSetupRequestForDomain(const QString &domain)
{
    QString name;
    QString tld;
    // A domain that cannot be split into a name and a TLD yields an empty request.
    if (!SplitDomainName(domain, name, tld))
        return {};
    return {true, CWhoisSetupDlg::OneTld, tld};
}

WhoisSetupRequest WhoisServerSetupRequest(const QString &domain, const QString &rowWhoisServer)
{
    // An empty row server means no lookup has run, so there is no registrar server to edit.
    if (rowWhoisServer.isEmpty()) {
        showMessage(QStringLiteral("This domain has not been looked up yet.\nYou can do an 'advanced settings' only "
                                   "after doing a whois lookup."));
        return {};
    }
    // Matching the TLD's own server (letter case aside) means there is no separate registrar
    // server, so the per-TLD settings are the place to go.
    if (rowWhoisServer.compare(GetWhoisServerForDomain(domain), Qt::CaseInsensitive) == 0) {
        showMessage(QStringLiteral("This domain doesn't seem to have a separate registrar whois server.\nPlease use "
                                   "the 'basic whois settings' instead."));
        return {};
    }
    return {true, CWhoisSetupDlg::OneServer, rowWhoisServer};
}

namespace {

bool openRequest(QWidget *parent, const WhoisSetupRequest &request)
{
    // Returns whether the dialog was shown, not how it was closed.
    if (!request.open)
        return false;
    CWhoisSetupDlg dialog(request.mode, request.target, parent);
    dialog.exec();
    return true;
}

} // namespace

void OpenWhoisConfigEditor(QWidget *parent)
{
    // The list mode needs no target.
    openRequest(parent, {true, CWhoisSetupDlg::AllTlds, QString()});
}

bool OpenWhoisSetupForDomain(QWidget *parent, const QString &domain)
{
    return openRequest(parent, WhoisSetupRequestForDomain(domain));
}

bool OpenWhoisServerSetup(QWidget *parent, const QString &domain, const QString &rowWhoisServer)
{
    return openRequest(parent, WhoisServerSetupRequest(domain, rowWhoisServer));
}

} // namespace quintor
