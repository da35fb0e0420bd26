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
QMessageBox* open(QWidget* parent, const QObject* context, const QString& title,
                  const QString& text, const QString& informative, const QString& acceptTitle,
                  const QString& rejectTitle, std::function<void(bool accepted)> answered);
}
