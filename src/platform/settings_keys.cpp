#include "platform/settings_keys.h"

#include "platform/settings_tree.h"

namespace quintor {

int IntSetting::get() const
{
    return profile().readNumber(sectionName(), keyName(), def);
}

bool IntSetting::set(int value) const
{
    return profile().writeNumber(sectionName(), keyName(), value);
}

QString TextSetting::get() const
{
    return profile().readString(sectionName(), keyName(), def.toString());
}

bool TextSetting::set(const QString &value) const
{
    return profile().writeString(sectionName(), keyName(), value);
}

} // namespace quintor
