#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

#include <functional>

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

// One button of an alert: its title, role and object name.
struct Choice {
    QString title;
    QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
    QString objectName;
};

// A window-modal question with `choices` as its buttons, in order: Return
// takes `defaultChoice`, Escape `escapeChoice` (-1: the box's own pick).
// `answered` receives the index of the button chosen, or -1 when the alert
// closed without one, once, while `context` still exists. Never blocks; the
// alert deletes itself when closed.
QMessageBox* ask(QWidget* parent, const QObject* context, QMessageBox::Icon icon,
                 const QString& title, const QString& text, const QString& informative,
                 const QList<Choice>& choices, int defaultChoice, int escapeChoice,
                 std::function<void(int chosen)> answered);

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
