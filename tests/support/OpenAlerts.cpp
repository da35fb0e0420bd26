#include "OpenAlerts.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

QList<QMessageBox*> OpenAlerts::of(const QWidget* window) {
    QList<QMessageBox*> open;
    for (QMessageBox* box : window->findChildren<QMessageBox*>())
        if (box->isVisible())
            open << box;
    return open;
}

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

bool OpenAlerts::answer(QMessageBox* alert, const QString& buttonText) {
    for (QAbstractButton* button : alert->buttons()) {
        if (button->text() == buttonText) {
            button->click();
            return true;
        }
    }
    return false;
}
