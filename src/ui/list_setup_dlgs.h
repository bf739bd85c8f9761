#pragma once

#include "ui/column_spec.h"

#include <QColor>
#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;

namespace quintor {

// The columns the column setup offers for the domain list ("#", "Domain" and the available
// columns, each name once) and for the Domain Finder list.
QList<ColumnSpecItem> DomainColumnChoices();
QList<ColumnSpecItem> FinderColumnChoices();

// The column setup: a check list of the columns a list can show, the current ones checked
// and first, in their order; the selected column's width and freeze mark can be edited and it
// can be moved. spec() is the checked columns in list order in the column-spec grammar.
class CListColSetupDlg : public QDialog
{
    Q_OBJECT

public:
    enum Mode { ViewColumns, CopyColumns };

    CListColSetupDlg(const QList<ColumnSpecItem> &available, const QString &currentSpec, Mode mode,
                     QWidget *parent = nullptr);

    QString spec() const;
    QList<ColumnSpecItem> checkedColumns() const;

    QLabel *promptLabel() const { return m_prompt; }
    QListWidget *columnList() const { return m_list; }
    QPushButton *moveUpButton() const { return m_up; }
    QPushButton *moveDownButton() const { return m_down; }
    QSpinBox *widthEdit() const { return m_width; }
    QCheckBox *freezeBox() const { return m_freeze; }

private:
    void addColumn(const ColumnSpecItem &column, bool checked);
    void moveSelected(int step);
    void showSelected();

    QLabel *m_prompt = nullptr;
    QListWidget *m_list = nullptr;
    QPushButton *m_up = nullptr;
    QPushButton *m_down = nullptr;
    QSpinBox *m_width = nullptr;
    QCheckBox *m_freeze = nullptr;
};

// The colours and font of one list. OK writes the colours to the list's section, and the
// font as well when it was changed; the caller redraws with style().
class CListCtrlVisualSetupDlg : public QDialog
{
    Q_OBJECT

public:
    // Special rows are the ones about to expire; available names have colours of their own.
    enum RowGroup { EvenRows, OddRows, SpecialRows, AvailableRows };

    CListCtrlVisualSetupDlg(const QString &section, const ListViewStyle &style, QWidget *parent = nullptr);

    ListViewStyle style() const { return m_style; }
    QColor colour(int group, bool back) const;
    void setColour(int group, bool back, const QColor &colour);
    void setListFont(const ListFont &font);

    QPushButton *colourButton(int group, bool back) const;
    QPushButton *fontButton() const { return m_fontButton; }
    QListWidget *previewList() const { return m_preview; }

    void accept() override;

private:
    void chooseColour(int group, bool back);
    void chooseFont();
    void updatePreview();

    QString m_section;
    ListViewStyle m_style;
    ListFont m_initialFont;
    QPushButton *m_buttons[4][2] = {};
    QPushButton *m_fontButton = nullptr;
    QListWidget *m_preview = nullptr;
};

// Profile names of the registrar alias dialog.
namespace RegAliasProfile {
inline const QString HistorySection = QStringLiteral("Registrar Alias");
inline const QString PlacementName = QStringLiteral("Registrar Alias Dialog");
inline constexpr int MaxHistoryEntries = 100;
} // namespace RegAliasProfile

// Stores the alias to show for a registrar name as whois records spell it. An empty alias
// shows the name itself again. False (nothing stored) when the name is empty.
bool ApplyRegistrarAlias(const QString &rawRegistrar, const QString &alias);

// The registrar alias dialog: the raw registrar name and an editable alias whose earlier
// entries are remembered. OK stores the alias.
class CRegAliasDlg : public QDialog
{
    Q_OBJECT

public:
    CRegAliasDlg(const QString &rawRegistrar, const QString &proposedAlias, QWidget *parent = nullptr);

    QString alias() const;
    // True once OK has stored the alias.
    bool stored() const { return m_stored; }

    QLabel *registrarLabel() const { return m_raw; }
    QComboBox *aliasCombo() const { return m_alias; }

    void accept() override;

protected:
    void done(int result) override;

private:
    QString m_rawRegistrar;
    QLabel *m_raw = nullptr;
    QComboBox *m_alias = nullptr;
    bool m_stored = false;
};

// Shows the registrar alias dialog for a raw registrar name, proposing its current alias.
// True when an alias was stored (the caller redraws its list).
bool EditRegistrarAlias(QWidget *parent, const QString &rawRegistrar);

} // namespace quintor
