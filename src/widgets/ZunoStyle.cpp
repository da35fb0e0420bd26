#include "widgets/ZunoStyle.h"

#include "widgets/EnterPressesButton.h"
#include "widgets/KeyboardFocusFrame.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

static QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

static QPalette darkPalette() {
    const QColor bg = ZunoStyle::backgroundColor();
    const QColor raised = bg.lighter(125);
    const QColor sunken = bg.darker(130);
    QPalette p;
    p.setColor(QPalette::Window, bg);
    p.setColor(QPalette::WindowText, ZunoStyle::textColor());
    p.setColor(QPalette::Base, sunken);
    p.setColor(QPalette::AlternateBase, bg);
    p.setColor(QPalette::Text, ZunoStyle::textColor());
    p.setColor(QPalette::Button, raised);
    p.setColor(QPalette::ButtonText, ZunoStyle::textColor());
    p.setColor(QPalette::BrightText, ZunoStyle::warningColor());
    p.setColor(QPalette::Highlight, ZunoStyle::accentColor());
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, bg);
    p.setColor(QPalette::ToolTipText, ZunoStyle::textColor());
    p.setColor(QPalette::PlaceholderText, ZunoStyle::secondaryTextColor());
    p.setColor(QPalette::Link, ZunoStyle::accentColor());
    p.setColor(QPalette::Mid, ZunoStyle::borderColor());
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, ZunoStyle::disabledTextColor());
    // A disabled button lies flat on the background instead of raised.
    p.setColor(QPalette::Disabled, QPalette::Button, bg);
    // Fusion etches disabled menu text with a copy in Light one pixel lower;
    // on the dark theme that white copy makes the item look enabled.
    p.setColor(QPalette::Disabled, QPalette::Light, Qt::transparent);
    // The other bevel shades of a disabled control (the pop-up's arrow box)
    // would otherwise keep the light theme's greys, the brightest thing on it.
    p.setColor(QPalette::Disabled, QPalette::Midlight, bg);
    p.setColor(QPalette::Disabled, QPalette::Dark, bg.darker(150));
    p.setColor(QPalette::Disabled, QPalette::Shadow, bg.darker(200));
    return p;
}

QPalette ZunoStyle::palette() {
    return darkPalette();
}

QString ZunoStyle::styleSheet() {
    const QString bg = backgroundColor().name();
    const QString border = rgba(borderColor());
    QColor faintBorder = borderColor();
    faintBorder.setAlpha(45);
    return QStringLiteral(
               "QMainWindow, QDialog { background-color: %1; }\n"
               "QSplitter::handle { background-color: %2; }\n"
               "QToolTip { color: white; background-color: %1; border: 1px solid %3; }\n"
               "QGroupBox { border: 1px solid %3; margin-top: 1.2em; }\n"
               "QGroupBox::title { subcontrol-origin: margin; left: 6px; }\n"
               "QLineEdit, QComboBox, QSpinBox { border: 1px solid %3; "
               "border-radius: 3px; padding: 2px 4px; }\n"
               "QLineEdit:disabled, QComboBox:disabled, QSpinBox:disabled { color: %6; "
               "border-color: %7; }\n"
               // A list below the pop-up, at most maxVisibleItems tall and
               // scrolling, instead of one covering the screen.
               "QComboBox { combobox-popup: 0; }\n"
               "QComboBox QAbstractItemView::item { min-height: 20px; padding: 0 4px; }\n"
               // Fusion leaves a button's text almost touching its edges. No
               // min-width: it would become the button's minimum size, letting
               // layouts squeeze the text.
               "QPushButton { padding: 3px 12px; }\n"
               // Plain text buttons in dialogs, as elsewhere in the app.
               "QDialogButtonBox { dialogbuttonbox-buttons-have-icons: 0; }\n"
               // Fusion outlines an unchecked box in a shade of the
               // background, which vanishes on the dark theme.
               "QCheckBox::indicator { width: 14px; height: 14px; "
               "border: 1px solid %4; border-radius: 3px; background-color: %5; }\n"
               "QCheckBox::indicator:checked { image: url(:/icons/ico_checkmark.svg); }\n"
               // Keyboard focus must be plain to see on the dark theme.
               "QCheckBox::indicator:focus { border: 2px solid %8; }\n"
               // The frame that follows the focused control (KeyboardFocusFrame).
               "QFocusFrame { border: 2px solid %8; border-radius: 4px; }\n"
               "QCheckBox::indicator:disabled { border-color: %7; background-color: %1; }\n"
               "QCheckBox:disabled { color: %6; }\n")
        .arg(bg, dividerColor().name(), border, secondaryTextColor().name(),
             backgroundColor().darker(130).name(), disabledTextColor().name(), rgba(faintBorder),
             accentColor().name());
}

bool ZunoStyle::apply(QApplication& app) {
    if (app.property("zunoStyleApplied").toBool())
        return false;
    app.setProperty("zunoStyleApplied", true);
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);
    app.setPalette(darkPalette());
    app.setStyleSheet(styleSheet());
    // Part of how every control is used: Enter presses a focused button.
    app.installEventFilter(new EnterPressesButton(&app));
    new KeyboardFocusFrame(&app);
    return true;
}
