/*
 * Looks up the visible message boxes below a window and presses their buttons through click().
 * Both the wait and the latest lookup go through of(), so a hidden box never counts.
 */
#include "OpenAlerts.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

QList<QMessageBox*> OpenAlerts::of(const QWidget* window) {
    QList<QMessageBox*> open;
    for (QMessageBox* box : window->findChildren<QMessageBox*>())
        if (box->isVisible())
            open << box;
    return open;
}

// qWaitFor() processes events between polls, so an alert opened by queued work can appear
// meanwhile. Its result is dropped because `found` stays null on a timeout.
QMessageBox* OpenAlerts::waitFor(const QWidget* window, const QString& name, int timeoutMs) {
    QMessageBox* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QMessageBox* box : of(window))
                if (box->objectName() == name)
                    found = box;
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

QMessageBox* OpenAlerts::latest(const QWidget* window) {
    // Children are listed in the order they were made.
    const QList<QMessageBox*> open = of(window);
    return open.isEmpty() ? nullptr : open.last();
}

bool OpenAlerts::answer(QMessageBox* alert, const QString& buttonText) {
    for (QAbstractButton* button : alert->buttons()) {
        // The text must match exactly, including any & that marks a shortcut.
        if (button->text() == buttonText) {
            button->click();
            return true;
        }
    }
    return false;
}

bool OpenAlerts::choose(QMessageBox* alert, bool accept) {
    // A null alert skips the lookup and ends in the same false as a missing button.
    auto* button = alert ? alert->findChild<QPushButton*>(accept ? QStringLiteral("acceptButton")
                                                                 : QStringLiteral("rejectButton"))
                         : nullptr;
    if (!button)
        return false;
    button->click();
    return true;
}
