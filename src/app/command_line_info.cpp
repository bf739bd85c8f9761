/*
 * Turns the argument list into start-up options in one pass. Each argument loses one leading "--",
 * "-" or "/" and is compared without case to the switch names. Anything that is not a switch is
 * checked for "--config", and otherwise taken as the project file if none was seen yet.
 */
#include "app/command_line_info.h"

namespace quintor {

COVCommandLineInfo COVCommandLineInfo::Parse(const QStringList &args)
{
    COVCommandLineInfo info;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        QString word = arg;
        if (word.startsWith(QStringLiteral("--")))
            word = word.mid(2);
        else if (word.startsWith(QLatin1Char('-')) || word.startsWith(QLatin1Char('/')))
            word = word.mid(1);
        const QString folded = word.toLower();
        if (folded == QStringLiteral("pso")) {
            info.pso = true;
        } else if (folded == QStringLiteral("cbso")) {
            info.cbso = true;
        } else if (folded == QStringLiteral("dlo")) {
            info.dlo = true;
        } else if (folded == QStringLiteral("init")) {
            info.pso = info.cbso = info.dlo = true;
        } else if (arg.startsWith(QStringLiteral("--config="))) {
            info.configDir = arg.mid(9);
        } else if (arg == QStringLiteral("--config")) {
            if (i + 1 < args.size())
                info.configDir = args.at(++i);
        } else if (info.fileName.isEmpty()) {
            // Anything else is the project file; "/pso" above is a switch, "/home/..." a path.
            info.fileName = arg;
        }
    }
    return info;
}

} // namespace quintor
