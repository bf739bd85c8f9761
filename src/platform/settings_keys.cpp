#include "platform/settings_keys.h"

#include "platform/settings_tree.h"

#include <limits>

namespace quintor {

// An entry written by hand or from the command line may carry the other type ("587" as a
// number for the SMTP port, "1" as text for a switch): the reader takes it for what it says.
int IntSetting::get() const
{
    constexpr int kNone = std::numeric_limits<int>::min();
    const int number = profile().readNumber(sectionName(), keyName(), kNone);
    if (number != kNone)
        return number;
    bool ok = false;
    const int fromText = profile().readString(sectionName(), keyName(), QString()).trimmed().toInt(&ok);
    return ok ? fromText : def;
}

bool IntSetting::set(int value) const
{
    return profile().writeNumber(sectionName(), keyName(), value);
}

QString TextSetting::get() const
{
    constexpr int kNone = std::numeric_limits<int>::min();
    const int number = profile().readNumber(sectionName(), keyName(), kNone);
    if (number != kNone)
        return QString::number(number);
    return profile().readString(sectionName(), keyName(), def.toString());
}

bool TextSetting::set(const QString &value) const
{
    return profile().writeString(sectionName(), keyName(), value);
}

} // namespace quintor
