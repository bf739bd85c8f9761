#pragma once

#include <QAbstractTableModel>
#include <QTableView>

namespace quintor {

class CVelmarDoc;

// The domain pad's rows: "#" (1, 2, ...) and "Domain", straight from the document's pad.
class CDomainPadModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit CDomainPadModel(const CVelmarDoc &doc, QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void refresh();

private:
    const CVelmarDoc &m_doc;
};

// The "Domain Scratch Pad" pane: the pad's names, with copy, delete and open in the browser on
// its context menu.
class CDomainPadList : public QTableView
{
    Q_OBJECT

public:
    // The pane's own commands.
    // SendToFinder hands the selected names (all when none is selected) to the Domain Finder.
    enum Command {
        CopySelected = 32822,
        CopyAll = 32823,
        DeleteSelected = 32824,
        OpenInBrowser = 32825,
        SendToFinder = 32827
    };

    explicit CDomainPadList(CVelmarDoc &doc, QWidget *parent = nullptr);
    void refresh();
    QStringList selectedNames() const;
    QStringList allNames() const;
    // Runs one of the pane's commands; false for another id.
    bool runCommand(int id);
    // The address Open in Browser gives an entry: "http://" in front of an entry longer than
    // three characters that names no web scheme yet; the entry itself otherwise.
    static QString BrowserAddress(const QString &entry);

signals:
    void sendToFinder(const QStringList &names);

private:
    void copyNames(const QStringList &names) const;

    CVelmarDoc &m_doc;
    CDomainPadModel *m_model = nullptr;
};

} // namespace quintor
