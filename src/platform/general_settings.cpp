/*
 * Turns a fixed table of general-setting rows (caption, type, default, description) into typed
 * items, and reads and writes their values. Each item's key is its caption without markup, and its
 * section is the nearest category row above it. FindGeneralSetting() looks a key up in a list
 * built once. ReadGeneralSetting() and WriteGeneralSetting() go through IntSetting or TextSetting
 * in the item's section. Writes are checked against the item's kind and lowest value.
 */
#include "platform/general_settings.h"

#include "platform/settings_keys.h"
#include "platform/settings_tree.h"

#include <QRegularExpression>

#include <algorithm>

namespace quintor {

const QList<GeneralSettingRow> &GeneralSettingRows()
{
    // The two whois overrides open with a warning in bold red: they are not safe.
    static const QString warn = QStringLiteral("<b><font color=\"#c00000\">Global Whois</font></b>");
    // Row order matters: each category row sets the section of the rows that follow it, up to the
    // next category.
    static const QList<GeneralSettingRow> rows = {
        {QStringLiteral("Settings"), QStringLiteral("category"), QString(), QString()},
        {QStringLiteral("Append WWW for DNS Check"), QStringLiteral("bool"), QStringLiteral("0"),
         QStringLiteral("Append \"www.\" in front of the domain name before doing a DNS lookup to find the IP "
                        "address.")},
        {QStringLiteral("Sort TLD-Wise on # click"), QStringLiteral("bool"), QStringLiteral("1"),
         QStringLiteral("Decide what to do when you click the \"#\" column. If you disable this, the domains will be "
                        "sorted based on the orginal insertion order.")},
        {QStringLiteral("Enable IDN Support"), QStringLiteral("bool"), QStringLiteral("0"),
         QStringLiteral("Enable Internationalized domain name (IDN) support for Domain Manager and Domain Finder. "
                        "Changing this option will not affect the domains already added to the software. IDN is "
                        "fully supported for DNS and domain whois lookups only.")},
        {QStringLiteral("Edit Categories on Double Click"), QStringLiteral("bool"), QStringLiteral("1"),
         QStringLiteral("Edit the categories of the domain when it is double clicked. Turning this off will cause a "
                        "custom URL to be opened in the default browser when a domain is double clicked. This option "
                        "will require an application restart.")},
        {QStringLiteral("Custom Double Click URL"), QStringLiteral("text"), QString(),
         QStringLiteral("Specify a URL that will be opened in default browser when a domain is double clicked. Any "
                        "\"{D}\" in the url will replaced with the domain name. Ex: http://www.{D}")},
        {QStringLiteral("Lookup Interval"), QStringLiteral("number"), QStringLiteral("1440"),
         QStringLiteral("Specify the time in minutes before any domain data is refreshed. Lookups will not occur if "
                        "the existing data is not older than the number of minutes specified here. This value will "
                        "be ignored if automatic lookups are enabled.")},
        {QStringLiteral("Prevent Hidden Data Panel"), QStringLiteral("bool"), QStringLiteral("1"),
         QStringLiteral("Prevent the domain table and / or the details view from getting permanently hidden because "
                        "of being resized to zero height through mouse drag. This check is done only when the "
                        "software is restarted.")},
        {QStringLiteral("Minimize Whois Lookups"), QStringLiteral("bool"), QStringLiteral("1"),
         QStringLiteral("Try to find if a domain is available by checking if it points to a valid site and do a "
                        "whois lookup only if it doesn't.")},
        {QStringLiteral("Whois Settings"), QStringLiteral("category"), QString(),
         QStringLiteral("Override individual whois-server connection settings just for this session (will be reset "
                        "when you restart the software). Change this only if you know what you are doing!")},
        {warn + QStringLiteral(" Interval (secs)"), QStringLiteral("number"), QStringLiteral("-1"),
         QStringLiteral("Set this to a number greater than 0 to override individual whois-server connection "
                        "interval. Warning! This is not safe!")},
        {warn + QStringLiteral(" Max Connections"), QStringLiteral("number"), QStringLiteral("-1"),
         QStringLiteral("Set this to a number greater than 0 to override individual whois-server connection count. "
                        "Warning! This is not safe!")},
    };
    // A static table, so the reference stays valid for the program's whole run.
    return rows;
}

QString StripCaptionMarkup(const QString &caption)
{
    // Removes every <...> span. The warning caption "<b><font ...>Global Whois</font></b> Interval
    // (secs)" becomes the key "Global Whois Interval (secs)".
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    return QString(caption).remove(tags).trimmed();
}

QList<GeneralSettingItem> GeneralSettingItems()
{
    QList<GeneralSettingItem> items;
    QString section;
    for (const GeneralSettingRow &row : GeneralSettingRows()) {
        GeneralSettingItem item;
        item.caption = row.caption;
        item.key = StripCaptionMarkup(row.caption);
        item.description = row.description;
        const QString type = row.type.trimmed();
        // Only "category" is matched without regard to case. The other type names must match
        // exactly, and any unknown type falls through to Number.
        if (type.compare(QStringLiteral("category"), Qt::CaseInsensitive) == 0) {
            item.kind = GeneralSettingItem::Category;
            section = item.key;
        } else if (type == QStringLiteral("bool")) {
            item.kind = GeneralSettingItem::Bool;
            // Only a default of exactly "0" is off; anything else, including an empty default, is
            // on.
            item.numberDefault = row.defaultText.trimmed() == QStringLiteral("0") ? 0 : 1;
        } else if (type == QStringLiteral("text")) {
            item.kind = GeneralSettingItem::Text;
            item.textDefault = row.defaultText;
        } else {
            item.kind = GeneralSettingItem::Number;
            // A non-numeric default becomes 0. The lowest allowed value is 0, unless the default
            // itself is below zero: 1440 gives 0, and -1 gives -1.
            item.numberDefault = row.defaultText.trimmed().toInt();
            // A default below zero means "not in use": the value may return to it.
            item.lowest = std::min(0, item.numberDefault);
        }
        // A category's own section is never assigned; only the rows beneath it get the category's
        // key.
        if (item.kind != GeneralSettingItem::Category)
            item.section = section;
        items << item;
    }
    return items;
}

const GeneralSettingItem *FindGeneralSetting(const QString &key)
{
    // Built once and never changed, so the returned pointer stays valid for the program's whole
    // run. The first match wins, and category rows never match, so "Settings" gives nullptr.
    static const QList<GeneralSettingItem> items = GeneralSettingItems();
    for (const GeneralSettingItem &item : items) {
        if (item.kind != GeneralSettingItem::Category && item.key.compare(key, Qt::CaseInsensitive) == 0)
            return &item;
    }
    return nullptr;
}

QString ReadGeneralSetting(const GeneralSettingItem &item)
{
    // A Bool is reported as "1" or "0" whatever number is stored. A Category has no value and
    // gives an empty text.
    switch (item.kind) {
    case GeneralSettingItem::Bool:
        return IntSetting{item.section, item.key, item.numberDefault}.isOn() ? QStringLiteral("1")
                                                                             : QStringLiteral("0");
    case GeneralSettingItem::Number:
        return QString::number(IntSetting{item.section, item.key, item.numberDefault}.get());
    case GeneralSettingItem::Text:
        return TextSetting{item.section, item.key, item.textDefault}.get();
    case GeneralSettingItem::Category:
        break;
    }
    return {};
}

GeneralSettingResult WriteGeneralSetting(const QString &key, const QString &value)
{
    const GeneralSettingItem *item = FindGeneralSetting(key);
    if (!item)
        return {false, QStringLiteral("\"%1\" is not a general setting.").arg(key)};
    bool written = false;
    if (item->kind == GeneralSettingItem::Text) {
        // Text values are stored exactly as given, without trimming.
        written = TextSetting{item->section, item->key, item->textDefault}.set(value);
    } else {
        bool isNumber = false;
        // Spaces around a number are accepted: " 1 " is on, while "2" or "yes" are refused for a
        // Bool.
        const int number = value.trimmed().toInt(&isNumber);
        if (item->kind == GeneralSettingItem::Bool && (!isNumber || (number != 0 && number != 1)))
            return {false, QStringLiteral("\"%1\" is on (1) or off (0).").arg(item->key)};
        // "-1" is accepted for Global Whois Interval (secs), whose lowest value is -1, but refused
        // for Lookup Interval, whose lowest value is 0.
        if (item->kind == GeneralSettingItem::Number && (!isNumber || number < item->lowest))
            return {false, QStringLiteral("\"%1\" is a whole number from %2 up.").arg(item->key).arg(item->lowest)};
        written = IntSetting{item->section, item->key, number}.set(number);
    }
    if (!written)
        return {false, QStringLiteral("The setting could not be written to the profile."), true};
    return {true, {}};
}

} // namespace quintor
