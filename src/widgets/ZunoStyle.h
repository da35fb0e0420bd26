#pragma once

#include <QColor>
#include <QString>

class QApplication;
class QPalette;

// The application's dark look, applied once for the whole application: the
// palette and one style sheet, so that no widget styles itself.
class ZunoStyle {
public:
    static QColor backgroundColor() { return QColor(33, 42, 49); }
    // The 1-point borders: white level 0.8 at 50 % opacity.
    static QColor borderColor() { return QColor(204, 204, 204, 128); }
    // Split-view dividers: white level 0.8, opaque.
    static QColor dividerColor() { return QColor(204, 204, 204); }
    static QColor textColor() { return QColor(255, 255, 255); }
    static QColor accentColor() { return QColor(47, 155, 255); }
    static QColor warningColor() { return QColor(240, 68, 75); }
    static QColor secondaryTextColor() { return QColor(163, 165, 168); }
    // Text of disabled controls and their captions.
    static QColor disabledTextColor() { return QColor(110, 120, 128); }

    static QString styleSheet();
    // The dark palette with every role set, for a window that a platform
    // theme would otherwise give palettes of its own (message boxes).
    static QPalette palette();
    // Sets the Fusion style, the dark palette and the style sheet; later calls
    // do nothing. Returns true on the call that applied it.
    static bool apply(QApplication& app);
};
