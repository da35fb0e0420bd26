#pragma once

#include <QPoint>
#include <QString>

class QMenu;
class QWidget;

// The menu of a card picture in the strip or the album that makes it the
// live view's overlay reference. The choice is stored; the workspace takes it
// up with its next frame.
namespace OverlayReferenceMenu {
// Stores `entry` as the reference and turns the overlay on.
void use(const QString& entry);
// Nothing for an empty entry (a click beside the pictures).
QMenu* popup(QWidget* parent, const QString& entry, QPoint globalAt);
} // namespace OverlayReferenceMenu
