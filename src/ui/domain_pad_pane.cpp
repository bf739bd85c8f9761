/*
 * Shows the document's domain scratch pad as a two-column table of row number and name, and runs
 * the pad's context-menu commands. The model keeps no copy of the names: every call reads
 * domainPad() from the document, and refresh() resets the view after the pad changes. The list
 * maps each context action to a command id. runCommand turns the selection into a list of names in
 * pad order, which the commands then copy, delete, open or send to the finder.
 */
#include "ui/domain_pad_pane.h"

#include "data/document.h"
#include "net/net_text.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>

#include <algorithm>

namespace quintor {

CDomainPadModel::CDomainPadModel(const CVelmarDoc &doc, QObject *parent) : QAbstractTableModel(parent), m_doc(doc) {}

int CDomainPadModel::rowCount(const QModelIndex &parent) const
{
    // Child indexes have no rows or columns, since the pad is a flat table.
    return parent.isValid() ? 0 : int(m_doc.domainPad().size());
}

int CDomainPadModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant CDomainPadModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_doc.domainPad().size())
        return {};
    // Column 0 shows a 1-based number, so the first name is numbered 1.
    return index.column() == 0 ? QVariant(QString::number(index.row() + 1))
                               : QVariant(m_doc.domainPad().at(index.row()));
}

QVariant CDomainPadModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("#") : QStringLiteral("Domain");
}

void CDomainPadModel::refresh()
{
    // An empty reset is enough, because the data is read again from the document on the next
    // request.
    beginResetModel();
    endResetModel();
}

CDomainPadList::CDomainPadList(CVelmarDoc &doc, QWidget *parent) : QTableView(parent), m_doc(doc)
{
    m_model = new CDomainPadModel(doc, this);
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->hide();
    // The row height is the font height plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->resizeSection(0, 50);
    horizontalHeader()->resizeSection(1, 200);
    horizontalHeader()->setStretchLastSection(true);
    // The actions added below become the context menu through ActionsContextMenu, and each one
    // carries its command id as data.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    const std::pair<int, QString> commands[] = {{CopySelected, QStringLiteral("Copy Selected Rows")},
                                                {CopyAll, QStringLiteral("Copy All Rows")},
                                                {DeleteSelected, QStringLiteral("&Delete Selected")},
                                                {OpenInBrowser, QStringLiteral("Open in Browser")},
                                                {SendToFinder, QStringLiteral("Add to Domain Finder")}};
    for (const auto &[id, text] : commands) {
        auto *act = new QAction(text, this);
        act->setData(id);
        connect(act, &QAction::triggered, this, [this, id = id] { runCommand(id); });
        addAction(act);
    }
}

void CDomainPadList::refresh()
{
    m_model->refresh();
}

QStringList CDomainPadList::selectedNames() const
{
    QList<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows << index.row();
    // Sorted so the names come in pad order whatever order the rows were selected in.
    std::sort(rows.begin(), rows.end());
    QStringList names;
    // value() gives an empty string for a row past the pad's end.
    for (int row : rows)
        names << m_doc.domainPad().value(row);
    return names;
}

QStringList CDomainPadList::allNames() const
{
    return m_doc.domainPad();
}

void CDomainPadList::copyNames(const QStringList &names) const
{
    // Every name ends with CR LF, the last one included. An empty list leaves the clipboard
    // untouched.
    QString text;
    for (const QString &name : names)
        text += name + QStringLiteral("\r\n");
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

QString CDomainPadList::BrowserAddress(const QString &entry)
{
    // An address that already names its scheme is opened as it is; "https://" counts too, so a
    // secure address is not turned into "http://https://...".
    const bool hasScheme = entry.contains(QStringLiteral("http://"), Qt::CaseInsensitive) ||
                           entry.contains(QStringLiteral("https://"), Qt::CaseInsensitive);
    return entry.size() > 3 && !hasScheme ? QStringLiteral("http://") + entry : entry;
}

bool CDomainPadList::runCommand(int id)
{
    switch (id) {
    case CopySelected:
        copyNames(selectedNames());
        return true;
    case CopyAll:
        copyNames(allNames());
        return true;
    case DeleteSelected:
        m_doc.RemoveFromDomainPad(selectedNames());
        return true;
    case OpenInBrowser: {
        const QStringList names = selectedNames();
        // Open in Browser acts only when exactly one row is selected. With none or several it does
        // nothing but still reports the command as handled.
        if (names.size() != 1)
            return true;
        const QString address = BrowserAddress(names.first());
        if (!address.isEmpty())
            OpenUrl(address);
        return true;
    }
    case SendToFinder: {
        // With nothing selected, the whole pad is sent.
        const QStringList names = selectedNames().isEmpty() ? allNames() : selectedNames();
        if (!names.isEmpty())
            emit sendToFinder(names);
        return true;
    }
    default:
        // false is returned only for ids the pad does not handle.
        return false;
    }
}

} // namespace quintor
