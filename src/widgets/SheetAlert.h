#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QObject;
class QWidget;

// A window-modal warning with one or two buttons, the sheet of a desktop
// window: it never blocks, deletes itself when closed and reports once which
// button ended it (accept true), while `context` still exists. Escape takes
// the second button when there is one.
namespace SheetAlert {
// Room a window manager takes from a title bar beside its title: the icon
// and the buttons.
constexpr int kTitleBarRoom = 180;
// Widens `alert` so that its title is shown whole in the title bar, where
// a short text would make it too narrow.
void fitTitle(QMessageBox* alert);

QMessageBox* open(QWidget* parent, const QObject* context, const QString& title,
                  const QString& text, const QString& informative, const QString& acceptTitle,
                  const QString& rejectTitle, std::function<void(bool accepted)> answered);

// As open(), for a question whose accept button deletes something: it takes
// the destructive role, and Return as well as Escape take the reject button.
QMessageBox* openDestructive(QWidget* parent, const QObject* context, const QString& title,
                             const QString& text, const QString& informative,
                             const QString& acceptTitle, const QString& rejectTitle,
                             std::function<void(bool accepted)> answered);
} // namespace SheetAlert
