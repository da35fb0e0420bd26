/*
 * Builds the message box, wires its answer and opens it without waiting, so the caller carries on
 * before the user has chosen. The box owns itself once opened: the returned pointer is valid only
 * until it closes.
 */
#include "widgets/SheetAlert.h"

#include <QMessageBox>
#include <QPushButton>

QMessageBox* SheetAlert::open(QWidget* parent, const QObject* context, const QString& title,
                              const QString& text, const QString& informative,
                              const QString& acceptTitle, const QString& rejectTitle,
                              std::function<void(bool accepted)> answered) {
    auto* alert = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    // Texts may carry what the box sent: never read as markup.
    alert->setTextFormat(Qt::PlainText);
    if (!informative.isEmpty())
        alert->setInformativeText(informative);
    QPushButton* accept = alert->addButton(acceptTitle, QMessageBox::AcceptRole);
    accept->setObjectName(QStringLiteral("acceptButton"));
    if (!rejectTitle.isEmpty()) {
        QPushButton* reject = alert->addButton(rejectTitle, QMessageBox::RejectRole);
        reject->setObjectName(QStringLiteral("rejectButton"));
        // With no second button, QMessageBox makes the lone button the escape button, so Escape
        // then reports true.
        alert->setEscapeButton(reject);
    }
    alert->setDefaultButton(accept);
    // Using the context as receiver drops the callback when that object is destroyed. Without one,
    // the alert itself stands in.
    QObject::connect(alert, &QMessageBox::finished, context ? context : alert,
                     [alert, accept, answered = std::move(answered)] {
                         // The clicked button is compared because the result code of a custom
                         // button does not tell its role.
                         if (answered)
                             answered(alert->clickedButton() == accept);
                     });
    alert->open();
    return alert;
}
