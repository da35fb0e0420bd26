#include "ZunoStyle.h"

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

QString ZunoStyle::styleSheet() {
    const QString bg = backgroundColor().name();
    const QString border = rgba(borderColor());
    return QStringLiteral(
               "QMainWindow, QDialog { background-color: %1; }\n"
               "QSplitter::handle { background-color: %2; }\n"
               "QToolTip { color: white; background-color: %1; border: 1px solid %3; }\n"
               "QGroupBox { border: 1px solid %3; margin-top: 1.2em; }\n"
               "QGroupBox::title { subcontrol-origin: margin; left: 6px; }\n"
               "QLineEdit, QComboBox, QSpinBox { border: 1px solid %3; "
               "border-radius: 3px; padding: 2px 4px; }\n"
               // Fusion outlines an unchecked box in a shade of the
               // background, which vanishes on the dark theme.
               "QCheckBox::indicator { width: 14px; height: 14px; "
               "border: 1px solid %4; border-radius: 3px; background-color: %5; }\n"
               "QCheckBox::indicator:checked { image: url(:/icons/ico_checkmark.svg); }\n"
               "QCheckBox::indicator:disabled { border-color: %3; }\n")
        .arg(bg, dividerColor().name(), border, secondaryTextColor().name(),
             backgroundColor().darker(130).name());
}

bool ZunoStyle::apply(QApplication& app) {
    if (app.property("zunoStyleApplied").toBool())
        return false;
    app.setProperty("zunoStyleApplied", true);
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);

    const QColor bg = backgroundColor();
    const QColor raised = bg.lighter(125);
    const QColor sunken = bg.darker(130);
    const QColor disabledText(110, 120, 128);
    QPalette p;
    p.setColor(QPalette::Window, bg);
    p.setColor(QPalette::WindowText, textColor());
    p.setColor(QPalette::Base, sunken);
    p.setColor(QPalette::AlternateBase, bg);
    p.setColor(QPalette::Text, textColor());
    p.setColor(QPalette::Button, raised);
    p.setColor(QPalette::ButtonText, textColor());
    p.setColor(QPalette::BrightText, warningColor());
    p.setColor(QPalette::Highlight, accentColor());
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, bg);
    p.setColor(QPalette::ToolTipText, textColor());
    p.setColor(QPalette::PlaceholderText, secondaryTextColor());
    p.setColor(QPalette::Link, accentColor());
    p.setColor(QPalette::Mid, borderColor());
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    app.setPalette(p);
    app.setStyleSheet(styleSheet());
    return true;
}
