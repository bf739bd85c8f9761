/*
 * Stores and restores a dialog's frame position and size in the profile section named after it. It
 * also adds a Ctrl+Return shortcut that presses the dialog's OK button. Save writes all four
 * values, while Restore applies the size and the position separately, each only when its stored
 * values allow it.
 */
#include "ui/dialog_placement.h"

#include "platform/settings_tree.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

namespace quintor {

void RestoreDialogPlacement(QWidget *dialog, const QString &name)
{
    // A stored size is used only when both sides are positive, so a missing key, read as 0, leaves
    // the dialog's own size.
    const int width = profileInt(name, PlacementKey::Width, 0);
    const int height = profileInt(name, PlacementKey::Height, 0);
    if (width > 0 && height > 0)
        dialog->resize(QSize(width, height).expandedTo(dialog->minimumSizeHint()));
    const SettingsTree &tree = profile();
    // The position keys are checked for presence instead of being read with a default, because 0
    // is a real coordinate.
    if (!tree.hasValue(name, PlacementKey::Left) || !tree.hasValue(name, PlacementKey::Top))
        return;
    // The test point lies 16 pixels inside the frame's corner, so a corner slightly off a screen
    // edge still passes.
    const QPoint topLeft(profileInt(name, PlacementKey::Left, 0), profileInt(name, PlacementKey::Top, 0));
    // A place on a screen that is no longer attached would hide the dialog.
    if (QGuiApplication::screenAt(topLeft + QPoint(16, 16)))
        dialog->move(topLeft);
}

void SaveDialogPlacement(const QWidget *dialog, const QString &name)
{
    SettingsTree &tree = profile();
    // The four writes are made while one SettingsTree::Batch is held, and the batch lasts until
    // the function returns.
    const SettingsTree::Batch batch(tree);
    // pos() is the frame's position while width() and height() are the inner size, matching the
    // keys that Restore reads.
    tree.writeNumber(name, PlacementKey::Left, dialog->pos().x());
    tree.writeNumber(name, PlacementKey::Top, dialog->pos().y());
    tree.writeNumber(name, PlacementKey::Width, dialog->width());
    tree.writeNumber(name, PlacementKey::Height, dialog->height());
}

void AcceptOnCtrlReturn(QWidget *dialog, QDialogButtonBox *buttons)
{
    // Both the main Return key and the keypad's Enter get a shortcut.
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(keys, dialog);
        // The button box is the context object, so the connection ends when the box is destroyed.
        // A disabled OK button is not clicked.
        QObject::connect(shortcut, &QShortcut::activated, buttons, [buttons] {
            QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
            if (ok && ok->isEnabled())
                ok->click();
        });
    }
    if (QPushButton *ok = buttons->button(QDialogButtonBox::Ok))
        ok->setToolTip(QStringLiteral("Ctrl+Return"));
}

} // namespace quintor
