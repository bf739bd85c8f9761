/*
 * Shows the lookup queue as a two-column table: a 1-based position and a readable description of
 * each queued item string. The model reads the queue by reference and caches only its length.
 * refresh() resets the model so the view asks for every cell again after the engine has changed
 * the queue. CLookupQueueList attaches the model to a read-only view that selects whole rows, with
 * fixed starting column widths.
 */
#include "ui/lookup_queue_pane.h"

#include "lookup/lookup_queue.h"

#include <QHeaderView>

namespace quintor {

CLookupQueueModel::CLookupQueueModel(const CLookupQueue &queue, QObject *parent)
    : QAbstractTableModel(parent), m_queue(queue), m_rows(queue.size())
{
}

int CLookupQueueModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent index has no children.
    return parent.isValid() ? 0 : m_rows;
}

int CLookupQueueModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QString CLookupQueueModel::DisplayText(const QString &item)
{
    // "kind::domain::parameter" told in words; an item of a kind not known here as it stands.
    const QStringList parts = item.split(QStringLiteral("::"));
    // An item without "::" (fewer than two parts) is shown unchanged.
    if (parts.size() < 2)
        return item;
    // The kind is lowercased, so any case matches the table. The parameter is compared without
    // case only against "whois" and "auto"; "dns" must match exactly.
    const QString kind = parts.at(0).toLower();
    const QString &domain = parts.at(1);
    const QString param = parts.value(2);
    struct Label
    {
        const char16_t *kind;
        const char16_t *text;
    };
    static const Label labels[] = {
        {u"whois", u"Whois lookup"},
        {u"avail", u"Availability check"},
        {u"dns", u"DNS check"},
        {u"mx", u"MX check"},
        {u"ping", u"Ping"},
        {u"velm_nohcw", u"Home page check"},
        {u"googlink", u"Google links"},
        {u"yahoolink", u"Yahoo links"},
        {u"binglink", u"Bing links"},
        {u"googpr", u"PageRank"},
        {u"alexa", u"Traffic rank"},
        {u"tesslogin", u"Trademark search"},
        {u"tessfreeform", u"Trademark search"},
    };
    // The loop does not stop at the first match, so a later entry with the same kind would win. An
    // unknown kind leaves the label empty, and the item is shown raw.
    QString label;
    for (const Label &l : labels) {
        if (kind == QStringView(l.kind))
            label = QString::fromUtf16(l.text);
    }
    if (label.isEmpty())
        return item;
    QString text = label + QStringLiteral(" \u2014 ") + domain;
    // Examples: "avail::a.com::dns" gives "Availability check — a.com (DNS first)";
    // "whois::a.com::whois.x.net" gives "Whois lookup — a.com (at whois.x.net)";
    // "whois::a.com::auto" gets no suffix.
    if (kind == QStringLiteral("avail") && param == QStringLiteral("dns"))
        text += QStringLiteral(" (DNS first)");
    else if ((kind == QStringLiteral("whois") || kind == QStringLiteral("avail")) &&
             param.compare(QStringLiteral("whois"), Qt::CaseInsensitive) == 0)
        text += QStringLiteral(" (whois, not RDAP)");
    else if (kind == QStringLiteral("whois") && !param.isEmpty() &&
             param.compare(QStringLiteral("auto"), Qt::CaseInsensitive) != 0)
        text += QStringLiteral(" (at %1)").arg(param);
    return text;
}

QVariant CLookupQueueModel::data(const QModelIndex &index, int role) const
{
    // Only display and tooltip roles are served, and rows past the cached count return nothing.
    if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || !index.isValid() || index.row() >= m_rows)
        return {};
    // Column 0 shows row + 1, so the first row reads "1"; it has no tooltip.
    if (index.column() == 0)
        return role == Qt::DisplayRole ? QVariant(QString::number(index.row() + 1)) : QVariant();
    // The queue may have shrunk since the last refresh; such rows show nothing until then.
    if (index.row() >= m_queue.size())
        return QString();
    // The tip shows the item as the queue keeps it, for whoever compares it with a log.
    const QString &item = m_queue.at(index.row());
    return role == Qt::DisplayRole ? DisplayText(item) : item;
}

QVariant CLookupQueueModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Every section other than 0 is titled "Queued lookup".
    return section == 0 ? QStringLiteral("#") : QStringLiteral("Queued lookup");
}

void CLookupQueueModel::refresh()
{
    // Items move through the queue on every tick, so every shown row may have changed.
    beginResetModel();
    // The count is read again between begin and end, so the view learns the new size together with
    // the reset.
    m_rows = m_queue.size();
    endResetModel();
}

CLookupQueueList::CLookupQueueList(const CLookupQueue &queue, QWidget *parent)
    : QTableView(parent), m_model(new CLookupQueueModel(queue, this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    // Starting widths only; the last column stretches to fill the rest of the view.
    setColumnWidth(0, 50);
    setColumnWidth(1, 200);
    horizontalHeader()->setStretchLastSection(true);
}

} // namespace quintor
