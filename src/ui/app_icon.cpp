#include "ui/app_icon.h"

#include <QDir>

namespace quintor {

QString ApplicationId()
{
    return QStringLiteral(QUINTOR_APP_ID);
}

QIcon ApplicationIcon(const QString &programDir)
{
    QIcon icon = QIcon::fromTheme(ApplicationId());
    if (!icon.isNull())
        return icon;
    // A prefix outside the theme's search paths (or a system without the hicolor index) still
    // has the files where the install put them.
    const QDir hicolor(programDir + QStringLiteral("/../share/icons/hicolor"));
    const QString file = QStringLiteral("/apps/") + ApplicationId() + QStringLiteral(".png");
    for (const QString &size : hicolor.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString path = hicolor.filePath(size + file);
        if (QFile::exists(path))
            icon.addFile(path);
    }
    return icon;
}

} // namespace quintor
