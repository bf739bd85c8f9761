#pragma once

#include <QString>

class QDialogButtonBox;
class QWidget;

namespace quintor {

// A dialog's size and position are kept in the profile section of its name: the frame's
// "Left" and "Top" and the window's "Width" and "Height" in pixels.
namespace PlacementKey {
inline const QString Left = QStringLiteral("Left");
inline const QString Top = QStringLiteral("Top");
inline const QString Width = QStringLiteral("Width");
inline const QString Height = QStringLiteral("Height");
} // namespace PlacementKey

// Gives the dialog its stored size (never below its minimum) and, when the stored place is
// still on an attached screen, its stored position. Nothing stored leaves it as it is.
void RestoreDialogPlacement(QWidget *dialog, const QString &name);
void SaveDialogPlacement(const QWidget *dialog, const QString &name);

// In a dialog whose main field takes several lines, Return starts a new line; Ctrl+Return
// presses the dialog's OK button instead (while it is enabled), so the keyboard can finish it.
void AcceptOnCtrlReturn(QWidget *dialog, QDialogButtonBox *buttons);

} // namespace quintor
