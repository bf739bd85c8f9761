/*
 * Supplies the labels shown by the keyword toolkit's combo boxes and the cleaning dialog's
 * character presets. It also moves the dialogs' remembered choices between the settings store and
 * a KeywordChoices value. Load checks each stored integer against the range its enum or list
 * allows and substitutes a default when the integer falls outside it, so a bad setting never
 * yields an invalid position, comparison or preset index. Save writes the values back in the
 * encodings Load expects, and CleanupSet builds the final removal set from them.
 */
#include "data/keyword_lists.h"

#include "platform/settings_keys.h"

#include <algorithm>

// The remembered choices of the keyword toolkit's dialogs and the names they offer.

namespace quintor {

// The order follows KeywordPosition's values 0 to 4, so a combo box index converts straight to the
// enum.
QStringList KeywordText::wordPositionNames()
{
    return {QStringLiteral("Word At Start"), QStringLiteral("Word At End"), QStringLiteral("Word in The Middle"),
            QStringLiteral("Word Anywhere"), QStringLiteral("Word At Start or At End")};
}

QStringList KeywordText::charPositionNames()
{
    return {QStringLiteral("At Start"), QStringLiteral("At End"), QStringLiteral("In Middle"),
            QStringLiteral("Anywhere"), QStringLiteral("At Start or End")};
}

// Index 0 is less, 1 equal and 2 more, matching WordCountCompare's values.
QStringList KeywordText::compareNames()
{
    return {QStringLiteral("Less Than"), QStringLiteral("Equal To"), QStringLiteral("More Than")};
}

// Built on the first call and returned by reference afterwards; Load clamps presetIndex to this
// list's size.
const QList<KeywordCharPreset> &KeywordCharPresets()
{
    static const QList<KeywordCharPreset> presets = {
        {QStringLiteral("All Alphabets"), QStringLiteral("abcdefghijklmnopqrstuvwxyz")},
        {QStringLiteral("All Digits"), QStringLiteral("0123456789")},
        {QStringLiteral("All Alphabets & Digits"), QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789")},
        {QStringLiteral("Special Characters"), QStringLiteral("`~,.<>/;:'\"[]}{|\\()_*^&%#@$!+=-?")},
        {QStringLiteral("Punctuations"), QStringLiteral(".?!:;-()[]'`/,")},
        {QStringLiteral("All Uppercase Alphabets"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")},
        {QStringLiteral("Custom"), QString()},
    };
    return presets;
}

KeywordChoices KeywordChoices::Load()
{
    // A value outside [lo, hi] yields fallback; a stored word position of 7, for example, loads as
    // 0 (Start).
    const auto inRange = [](int v, int lo, int hi, int fallback) { return v >= lo && v <= hi ? v : fallback; };
    KeywordChoices c;
    c.wordPosition = static_cast<KeywordPosition>(inRange(Setting::KeywordWordPosition.get(), 0, 4, 0));
    c.compare = static_cast<WordCountCompare>(inRange(Setting::KeywordCompareMode.get(), 0, 2, 0));
    // The setting holds the index, so a stored 4 loads as 5, and anything outside 0..9 loads as 2
    // through the fallback index 1.
    c.number = inRange(Setting::KeywordNumber.get(), 0, 9, 1) + 1;
    c.find = Setting::KeywordFind.get();
    c.replaceWith = Setting::KeywordReplaceWith.get();
    c.addTab = Setting::KeywordAddTab.isOn();
    c.addCr = Setting::KeywordAddCr.isOn();
    c.addLf = Setting::KeywordAddLf.isOn();
    // The upper bound follows the preset count: with seven presets only 0..6 are accepted and
    // anything else becomes 3.
    c.presetIndex =
        inRange(Setting::KeywordPreselectChar.get(), 0, static_cast<int>(KeywordCharPresets().size()) - 1, 3);
    c.charPosition = static_cast<KeywordPosition>(inRange(Setting::KeywordCharPosition.get(), 0, 4, 3));
    c.characters = Setting::KeywordCleanupChar.get();
    return c;
}

void KeywordChoices::Save() const
{
    Setting::KeywordWordPosition.set(static_cast<int>(wordPosition));
    Setting::KeywordCompareMode.set(static_cast<int>(compare));
    // Clamped to 1..10 to mirror Load's range of 0..9; a number of 15 is saved as 9 and loads back
    // as 10.
    Setting::KeywordNumber.set(std::clamp(number, 1, 10) - 1);
    Setting::KeywordFind.set(find);
    Setting::KeywordReplaceWith.set(replaceWith);
    Setting::KeywordAddTab.set(addTab ? 1 : 0);
    Setting::KeywordAddCr.set(addCr ? 1 : 0);
    Setting::KeywordAddLf.set(addLf ? 1 : 0);
    Setting::KeywordPreselectChar.set(presetIndex);
    Setting::KeywordCharPosition.set(static_cast<int>(charPosition));
    Setting::KeywordCleanupChar.set(characters);
}

QString KeywordChoices::CleanupSet() const
{
    QString set = characters;
    if (addTab)
        set += QLatin1Char('\t');
    if (addCr)
        set += QLatin1Char('\r');
    if (addLf)
        set += QLatin1Char('\n');
    // Tab, CR and LF come after the dialog's characters, so they are the first to be cut when the
    // characters already fill kMaxCleanupChars.
    return set.left(kMaxCleanupChars);
}

} // namespace quintor
