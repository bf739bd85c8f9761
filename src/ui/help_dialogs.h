#pragma once

#include <QString>

class QWidget;

namespace quintor {

class CommandTable;

// Where the user guide lives in the program's resources (the README with its pictures).
inline const QString kUserGuideSource = QStringLiteral("qrc:/guide/README.md");

// The keys of the three working modes, each with the command it runs there.
void ShowKeyboardShortcuts(QWidget *parent, const CommandTable &commands);
// The user guide, with its pictures, in a window of its own (not modal).
void ShowUserGuide(QWidget *parent);
// Version, build date and the licences of the libraries the program uses.
QString AboutText();
void ShowAbout(QWidget *parent);

} // namespace quintor
