#pragma once

#include <QList>
#include <QString>

class QMessageBox;
class QWidget;

// The alerts a widget test waits for and answers: the message boxes that
// are children of a window and shown.
namespace OpenAlerts {
// The visible message boxes among `window`'s children.
QList<QMessageBox*> of(const QWidget* window);
// The visible alert of `window` with this object name once it is open;
// nullptr when none opens within `timeoutMs`.
QMessageBox* waitFor(const QWidget* window, const QString& name, int timeoutMs = 10000);
// The visible alert of `window` opened last; nullptr when none is open.
QMessageBox* latest(const QWidget* window);
// Clicks the button of `alert` with this text; false when it has none.
bool answer(QMessageBox* alert, const QString& buttonText);
// Clicks the accepting or the rejecting button of a sheet alert; false when
// there is no alert or no such button.
bool choose(QMessageBox* alert, bool accept);
} // namespace OpenAlerts
