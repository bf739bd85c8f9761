#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

namespace quintor {

// One column of a list: its name, its width in pixels and whether the user may resize it.
struct ColumnSpecItem
{
    QString name;
    int width = 100;
    bool frozen = false;

    bool operator==(const ColumnSpecItem &o) const = default;
};

// Reads a column spec: items separated by CR, LF, TAB, ";" or ",", each a name optionally
// followed by ":w", a width and "f" for frozen ("#:w50f,Domain:w110,Status"). A bare name is
// 100 pixels wide; a width part that starts with no number gives 0. Blanks around a name are
// dropped so that hand-edited profile values still name their columns.
QList<ColumnSpecItem> ParseColumnSpec(const QString &spec);
// Writes columns back in the same grammar, joined by ","; without widths only the names.
QString FormatColumnSpec(const QList<ColumnSpecItem> &columns, bool withWidths = true);

// The named views of the domain list, chosen by command id.
struct DomainViewDef
{
    int id;
    QString name;
    QString defaultSpec;
};
const QList<DomainViewDef> &DomainViews();
// The view of that command id, or nullptr.
const DomainViewDef *FindDomainView(int id);
inline constexpr int kDefaultDomainViewId = 32800;

// The columns the column setup offers for the custom views, in order, with default widths.
const QList<ColumnSpecItem> &AvailableDomainColumns();

// Settings sections of the lists.
namespace ListSection {
inline const QString DomainListView = QStringLiteral("Domain List View");
inline const QString ListView = QStringLiteral("List View");
inline const QString ListCtrls = QStringLiteral("List Ctrls");
inline const QString FinderView = QStringLiteral("Domain Finder View");
} // namespace ListSection

// The domain list's columns before any view is applied.
inline const QString kDomainListDefaultSpec =
    QStringLiteral("#:w50f,Domain:w110,Registry Expiry:w110,Registrar Expiry:w110,Created On:w90,Last Update:w90,"
                   "Whois Server:w200,LookedUp:w150f");
// The finder view's columns shown by default, and the columns its user may choose from.
inline const QString kFinderDefaultSpec =
    QStringLiteral("#:w50f,Domain:w200,Status:w120,Expiry Date:w90,Last Update:w90,LookedUp:w150");
inline const QString kFinderChoiceSpec =
    QStringLiteral("#:w50f,Domain:w110,Status:w120,LookedUp:w150,Created On:w90,Expiry Date:w90,Last Update:w90,"
                   "Registrar:w90,NS1:w150,NS2:w150,Whois Server:w100");

// Keys of a list's own section.
namespace ListKey {
inline const QString Columns = QStringLiteral("Columns");
inline const QString RowTextOdd = QStringLiteral("Row Text Odd");
inline const QString RowBackOdd = QStringLiteral("Row Back Odd");
inline const QString RowTextEven = QStringLiteral("Row Text Even");
inline const QString RowBackEven = QStringLiteral("Row Back Even");
inline const QString RowTextSpecial = QStringLiteral("Row Text Special");
inline const QString RowBackSpecial = QStringLiteral("Row Back Special");
inline const QString RowTextAvailable = QStringLiteral("Row Text Available");
inline const QString RowBackAvailable = QStringLiteral("Row Back Available");
inline const QString FontColor = QStringLiteral("Font Color");
} // namespace ListKey

// Colours are kept in the profile as 0x00BBGGRR integers.
QColor ColorFromRef(int ref);
int ColorRefFromColor(const QColor &color);

// The logical font of a list as the profile keeps it, field by field.
struct ListFont
{
    QString faceName = QStringLiteral("Arial");
    int height = -12;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 800;
    int italic = 0;
    int underline = 0;
    int strikeOut = 0;
    int charSet = 0;
    int outPrecision = 0;
    int clipPrecision = 0;
    int quality = 0;
    int pitchAndFamily = 0;
    int color = 0;

    QFont toQFont() const;
    bool operator==(const ListFont &o) const = default;
};

// The logical font of a font chosen by the user. Fields a QFont does not carry (the colour,
// the character set and the other rendering hints) are taken from base.
ListFont ListFontFromQFont(const QFont &font, const ListFont &base = ListFont());

struct RowColours
{
    QColor text;
    QColor back;
};

// Why a row stands out: its registration runs out soon (or has run out), or the name is free.
enum class RowHighlight { None, Expiring, Available };

// The colours and font of one list.
struct ListViewStyle
{
    int textOdd = 0;
    int backOdd = 16772075;
    int textEven = 0;
    int backEven = 16777215;
    int textSpecial = 0;
    int backSpecial = 15461375;
    // Free names get a pair of their own, so that they never look like names about to expire.
    int textAvailable = 0;
    int backAvailable = 14153175; // red 215, green 245, blue 215
    ListFont font;

    static ListViewStyle Load(const QString &section);
    void SaveColours(const QString &section) const;
    void SaveFont(const QString &section) const;

    // Special rows use the special pair; otherwise display position 0, 2, ... (rows 1, 3, ...
    // as the user counts them) the odd pair and the others the even pair.
    RowColours rowColours(int position, bool special) const;
    // Expiring rows use the special pair, available ones the available pair, others alternate.
    RowColours rowColours(int position, RowHighlight highlight) const;
    bool operator==(const ListViewStyle &o) const = default;
};

// The "Columns" value of a section, or defaultSpec when there is none. A value naming the
// retired "Live " search columns is rewritten to "Bing " and saved before it is used.
QString LoadColumnsSpec(const QString &section, const QString &defaultSpec);
void SaveColumnsSpec(const QString &section, const QString &spec);

} // namespace quintor
