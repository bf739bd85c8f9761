/*
 * Turns column spec strings into ColumnSpecItem lists and back, supplies the built-in domain views
 * and the column catalogue as lists built once on first use, and converts between profile integers
 * and Qt colours and fonts. ListViewStyle::Load, SaveColours and SaveFont move a list's colours
 * and logical font to and from one settings section through profileInt, profileString and their
 * writers. The font keys come from one table, so reading and writing always use the same names.
 * LoadColumnsSpec and SaveColumnsSpec do the same for a section's "Columns" value, which
 * ParseColumnSpec then reads.
 */
#include "ui/column_spec.h"

#include "data/domain_table.h"
#include "data/generic_data.h"

#include "data/generic_table.h"
#include "platform/settings_tree.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace quintor {

namespace {

// Only the first ":w" in an item splits it, so "Domain:w110" gives the name "Domain" and the width
// part "110".
const QString kWidthMark = QStringLiteral(":w");
// Face names are cut to this many characters on load, on save, in toQFont and in
// ListFontFromQFont, so every path sees the same name.
constexpr int kMaxFaceNameLength = 31;

// Pairs a profile key with the ListFont member it fills, so Load and SaveFont walk one table
// instead of naming each field twice.
struct FontField
{
    const char16_t *key;
    int ListFont::*field;
};

// A field added here is both read by Load and written by SaveFont. faceName and color are handled
// apart: one is text, and the other uses a ListKey name.
const FontField kFontFields[] = {
    {u"Font lfHeight", &ListFont::height},
    {u"Font lfWidth", &ListFont::width},
    {u"Font lfEscapement", &ListFont::escapement},
    {u"Font lfOrientation", &ListFont::orientation},
    {u"Font lfWeight", &ListFont::weight},
    {u"Font lfItalic", &ListFont::italic},
    {u"Font lfUnderline", &ListFont::underline},
    {u"Font lfStrikeOut", &ListFont::strikeOut},
    {u"Font lfCharSet", &ListFont::charSet},
    {u"Font lfOutPrecision", &ListFont::outPrecision},
    {u"Font lfClipPrecision", &ListFont::clipPrecision},
    {u"Font lfQuality", &ListFont::quality},
    {u"Font lfPitchAndFamily", &ListFont::pitchAndFamily},
};
const QString kFontFaceKey = QStringLiteral("Font lfFaceName");

} // namespace

// Trace of "#:w50f,Status": the first item splits at index 1 into "#" and "50f". The "f" sets
// frozen and is cut off, leaving width 50. "Status" has no mark and keeps the default width 100.
// Everything from the first "f" on is dropped, so a width part of "5f0" gives 5.
QList<ColumnSpecItem> ParseColumnSpec(const QString &spec)
{
    QList<ColumnSpecItem> columns;
    for (const QString &item : SplitTextList(spec)) {
        ColumnSpecItem column;
        const qsizetype mark = item.indexOf(kWidthMark);
        if (mark < 0) {
            column.name = item.trimmed();
        } else {
            column.name = item.left(mark).trimmed();
            QStringView widthPart = QStringView(item).mid(mark + kWidthMark.size());
            const qsizetype f = widthPart.indexOf(u'f');
            if (f >= 0) {
                column.frozen = true;
                widthPart = widthPart.left(f);
            }
            column.width = LeadingInt32(widthPart);
        }
        // Items that trim to an empty name, such as an empty item between two commas or ":w50",
        // are dropped rather than kept as nameless columns.
        if (!column.name.isEmpty())
            columns.append(column);
    }
    return columns;
}

// A width of 0 or less writes a bare ":w", which parses back to width 0. Without widths, the
// frozen flag is also lost and each name parses back at 100 pixels.
QString FormatColumnSpec(const QList<ColumnSpecItem> &columns, bool withWidths)
{
    QStringList items;
    items.reserve(columns.size());
    for (const ColumnSpecItem &c : columns) {
        if (!withWidths) {
            items.append(c.name);
            continue;
        }
        QString item = c.name + kWidthMark;
        if (c.width > 0)
            item += QString::number(c.width);
        if (c.frozen)
            item += u'f';
        items.append(item);
    }
    return items.join(u',');
}

// Built once on first call. The list order is the order the views are offered, not id order (32801
// comes after 32806); lookups by id go through FindDomainView.
const QList<DomainViewDef> &DomainViews()
{
    static const QList<DomainViewDef> views = {
        // The first view a new user sees tells whether each name is free and when it runs out.
        {32800, QStringLiteral("Important Dates"),
         QStringLiteral("#:w50f,Domain:w130,Availability:w90,Registry Expiry:w110,Registrar Expiry:w110,"
                        "Created On:w90,Last Update:w90,LookedUp:w150")},
        {32802, QStringLiteral("Domain Registrar & Status"),
         QStringLiteral("#:w50f,Domain:w110,Registrar:w110,Status:w90,ID:w90,LookedUp:w130")},
        {32803, QStringLiteral("Network Related Data"),
         QStringLiteral("#:w50f,Domain:w110,IP:w110,NS1:w150,NS2:w150,NS3:w150,NS4:w150,IP Checked At:w130")},
        {32804, QStringLiteral("Website Data"),
         QStringLiteral("#:w50f,Domain:w110,IP:w110,Ping Time:w150,Home Page Status:w150,Home Page Title:w130,"
                        "Home Page Size:w150,Home Page Checked At:w130f")},
        {32805, QStringLiteral("Home Page Redirects"),
         QStringLiteral("#:w50f,Domain:w110,IP:w110,Home Page Status:w150,Redirect URL:w150,"
                        "Home Page Checked At:w130f")},
        {32806, QStringLiteral("Web Visibility"),
         QStringLiteral("#:w50f,Domain:w110,Alexa Rank:w90,Alexa Links:w90,Google Links:w90,Google PR:w90,"
                        "Yahoo Links:w90")},
        {32801, QStringLiteral("Domain Contacts"),
         QStringLiteral("#:w50f,Domain:w110,Admin Email:w120,Tech Email:w120,LookedUp:w130")},
        {32807, QStringLiteral("Custom View - A"),
         QStringLiteral("#:w50f,Domain:w110,Owner:w120,Registry Expiry:w120,MX1:w150,MX2:w150,LookedUp:w130")},
        {32808, QStringLiteral("Custom View - B"),
         QStringLiteral("#:w50f,Domain:w110,Registrar:w120,Admin Email:w120,LookedUp:w130")},
        {32809, QStringLiteral("Custom View - C"),
         QStringLiteral("#:w50f,Domain:w110,Notes-A:w120,Notes-B:w120,Notes-C:w120,Notes-D:w120")},
    };
    return views;
}

// Linear search by id. The pointer points into the static list from DomainViews, so it stays valid
// for the rest of the program.
const DomainViewDef *FindDomainView(int id)
{
    const QList<DomainViewDef> &views = DomainViews();
    const auto it = std::find_if(views.begin(), views.end(), [id](const DomainViewDef &v) { return v.id == id; });
    return it == views.end() ? nullptr : &*it;
}

// Built once from DomainColumnCatalog, copying each entry's name and width; no column is frozen.
const QList<ColumnSpecItem> &AvailableDomainColumns()
{
    static const QList<ColumnSpecItem> columns = [] {
        QList<ColumnSpecItem> list;
        for (const DomainColumnDef &entry : DomainColumnCatalog())
            list.append({entry.name.toString(), entry.width, false});
        return list;
    }();
    return columns;
}

// Red is the low byte, green the next and blue the third; the top byte is ignored. Example:
// 14153175 is 0xD7F5D7, giving red 215, green 245, blue 215.
QColor ColorFromRef(int ref)
{
    const auto v = static_cast<quint32>(ref);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

// toRgb first converts colours held in other colour models. Alpha is dropped, so a translucent
// colour is saved as opaque.
int ColorRefFromColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16);
}

// Uses only the face, height, weight, italic, underline and strike-out fields; the others are kept
// for the profile but have no effect on the QFont.
QFont ListFont::toQFont() const
{
    QFont f(faceName.left(kMaxFaceNameLength));
    // A negative logical height is the character height in pixels, a positive one the cell
    // height; both are near enough to a pixel size for a list.
    if (height != 0)
        f.setPixelSize(std::abs(height));
    // A weight of 0 or less keeps Qt's default. Any other weight is clamped into Qt's 100 to 900
    // scale, so the default 800 becomes QFont::ExtraBold.
    if (weight > 0)
        f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    f.setItalic(italic != 0);
    f.setUnderline(underline != 0);
    f.setStrikeOut(strikeOut != 0);
    return f;
}

// Starts from base so that the fields a QFont cannot express keep their values.
ListFont ListFontFromQFont(const QFont &font, const ListFont &base)
{
    ListFont f = base;
    f.faceName = font.family().left(kMaxFaceNameLength);
    int pixels = font.pixelSize();
    // A font sized in points is turned into pixels at the primary screen's logical DPI, or 96 when
    // there is no screen: 9 points at 96 DPI gives 12 pixels, saved as height -12. When neither
    // size is set, base's height is kept.
    if (pixels <= 0 && font.pointSizeF() > 0) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
        pixels = static_cast<int>(std::lround(font.pointSizeF() * dpi / 72.0));
    }
    // A negative height asks for that character height, the form toQFont reads back.
    if (pixels > 0)
        f.height = -pixels;
    // Stored unclamped; toQFont clamps the value when reading it back.
    f.weight = font.weight();
    f.italic = font.italic() ? 1 : 0;
    f.underline = font.underline() ? 1 : 0;
    f.strikeOut = font.strikeOut() ? 1 : 0;
    return f;
}

RowColours ListViewStyle::rowColours(int position, bool special) const
{
    if (special)
        return {ColorFromRef(textSpecial), ColorFromRef(backSpecial)};
    // For a negative odd position, position % 2 is -1, so such a row gets the even pair.
    if (position % 2 == 0)
        return {ColorFromRef(textOdd), ColorFromRef(backOdd)};
    return {ColorFromRef(textEven), ColorFromRef(backEven)};
}

RowColours ListViewStyle::rowColours(int position, RowHighlight highlight) const
{
    // Available is tested first, so an available row never takes the special pair. Expiring
    // becomes the special case of the other overload, and None gives plain alternation.
    if (highlight == RowHighlight::Available)
        return {ColorFromRef(textAvailable), ColorFromRef(backAvailable)};
    return rowColours(position, highlight == RowHighlight::Expiring);
}

ListViewStyle ListViewStyle::Load(const QString &section)
{
    // Each read passes the member's built-in value as the fallback, so any key missing from the
    // section keeps the struct's default.
    ListViewStyle s;
    s.textOdd = profileInt(section, ListKey::RowTextOdd, s.textOdd);
    s.backOdd = profileInt(section, ListKey::RowBackOdd, s.backOdd);
    s.textEven = profileInt(section, ListKey::RowTextEven, s.textEven);
    s.backEven = profileInt(section, ListKey::RowBackEven, s.backEven);
    s.textSpecial = profileInt(section, ListKey::RowTextSpecial, s.textSpecial);
    s.backSpecial = profileInt(section, ListKey::RowBackSpecial, s.backSpecial);
    s.textAvailable = profileInt(section, ListKey::RowTextAvailable, s.textAvailable);
    s.backAvailable = profileInt(section, ListKey::RowBackAvailable, s.backAvailable);
    s.font.faceName = profileString(section, kFontFaceKey, s.font.faceName).left(kMaxFaceNameLength);
    for (const FontField &ff : kFontFields)
        s.font.*ff.field = profileInt(section, QString::fromUtf16(ff.key), s.font.*ff.field);
    s.font.color = profileInt(section, ListKey::FontColor, s.font.color);
    return s;
}

void ListViewStyle::SaveColours(const QString &section) const
{
    // Writes only the eight colour values; the font, including its colour, is saved separately by
    // SaveFont. The batch object lives until return, spanning every write.
    SettingsTree::Batch batch(profile());
    writeProfileInt(section, ListKey::RowTextOdd, textOdd);
    writeProfileInt(section, ListKey::RowBackOdd, backOdd);
    writeProfileInt(section, ListKey::RowTextEven, textEven);
    writeProfileInt(section, ListKey::RowBackEven, backEven);
    writeProfileInt(section, ListKey::RowTextSpecial, textSpecial);
    writeProfileInt(section, ListKey::RowBackSpecial, backSpecial);
    writeProfileInt(section, ListKey::RowTextAvailable, textAvailable);
    writeProfileInt(section, ListKey::RowBackAvailable, backAvailable);
}

void ListViewStyle::SaveFont(const QString &section) const
{
    SettingsTree::Batch batch(profile());
    writeProfileString(section, kFontFaceKey, font.faceName.left(kMaxFaceNameLength));
    for (const FontField &ff : kFontFields)
        writeProfileInt(section, QString::fromUtf16(ff.key), font.*ff.field);
    writeProfileInt(section, ListKey::FontColor, font.color);
}

QString LoadColumnsSpec(const QString &section, const QString &defaultSpec)
{
    // An empty or absent value falls back to defaultSpec without writing anything.
    QString spec = profileString(section, ListKey::Columns);
    if (spec.isEmpty())
        return defaultSpec;
    // Every "Live " is replaced, so "Live Links:w90" becomes "Bing Links:w90". The result is
    // written back, so the rewrite happens once per section.
    if (spec.contains(QStringLiteral("Live "))) {
        spec.replace(QStringLiteral("Live "), QStringLiteral("Bing "));
        writeProfileString(section, ListKey::Columns, spec);
    }
    return spec;
}

void SaveColumnsSpec(const QString &section, const QString &spec)
{
    // Stores the text as given; nothing here checks that it parses.
    writeProfileString(section, ListKey::Columns, spec);
}

} // namespace quintor
