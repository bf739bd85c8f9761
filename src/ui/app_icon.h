#pragma once

#include <QIcon>
#include <QString>

namespace quintor {

// The name the desktop file, the icon and the AppStream data of the installed program share.
QString ApplicationId();

// The program's icon: the desktop's icon theme's, or else the hicolor files in share/icons
// beside programDir's parent, where an install under any prefix and the build tree put them.
// An empty icon when neither has one.
QIcon ApplicationIcon(const QString &programDir);

} // namespace quintor
