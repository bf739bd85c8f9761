#pragma once

#include <QList>
#include <QString>

namespace quintor {

// The general application settings as the settings editor shows them: a constant table of
// rows, each a category or a value of the profile. A value's profile key is its caption
// without markup; its section is the caption of the category above it, treated alike.

// One row of the table, as written: the caption may carry rich-text markup.
struct GeneralSettingRow
{
    QString caption;
    QString type; // "category", "bool", "text" or "number"
    QString defaultText;
    QString description;
};

const QList<GeneralSettingRow> &GeneralSettingRows();

// The caption with every span from "<" to ">" removed, trimmed.
QString StripCaptionMarkup(const QString &caption);

// A row made into a grid item: where its value lives and what it starts as.
struct GeneralSettingItem
{
    enum Kind { Category, Bool, Text, Number };

    Kind kind = Category;
    QString caption; // as written, with its markup
    QString key;     // the caption without markup; for a category, the section it opens
    QString section; // the category the item belongs to (empty for a category)
    QString description;
    int numberDefault = 0; // Bool and Number
    QString textDefault;   // Text
    int lowest = 0;        // Number: the smallest value taken
};

// The rows in table order, categories included.
QList<GeneralSettingItem> GeneralSettingItems();
// The item whose key (caption without markup) is key, without regard to case; null if none.
const GeneralSettingItem *FindGeneralSetting(const QString &key);

// The value an item shows: "1" or "0" for a switch, the number, or the text.
QString ReadGeneralSetting(const GeneralSettingItem &item);

struct GeneralSettingResult
{
    bool ok = false;
    QString message; // why the value was not taken; empty when ok
    bool writeFailed = false;
};

// Writes the value of the item with this key at once: an integer for a switch ("1"/"0") or a
// number, a string for a text.
GeneralSettingResult WriteGeneralSetting(const QString &key, const QString &value);

} // namespace quintor
