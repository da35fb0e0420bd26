/*
 * Builds window-modal message boxes that answer through a callback. open() and openDestructive()
 * both go through openAlert(), which turns their titles into a list of choices for ask(). ask()
 * creates the box, adds the buttons, fits the title and connects the callback before it opens the
 * box. The chosen index travels back the same way, and openAlert() reduces it to accepted or not.
 */
#include "widgets/SheetAlert.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

void SheetAlert::fitTitle(QMessageBox* alert) {
    auto* grid = qobject_cast<QGridLayout*>(alert->layout());
    if (!grid)
        return;
    // The font Qt itself measures a message box's title with.
    const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    // A title 240 pixels wide asks for 240 + 180 = 420 pixels, however short the text is.
    const int width = metrics.horizontalAdvance(alert->windowTitle()) + kTitleBarRoom;
    // A row of its own below the buttons: the box's own sizing keeps it.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

QMessageBox* SheetAlert::ask(QWidget* parent, const QObject* context, QMessageBox::Icon icon,
                             const QString& title, const QString& text, const QString& informative,
                             const QList<Choice>& choices, int defaultChoice, int escapeChoice,
                             std::function<void(int chosen)> answered) {
    auto* alert = new QMessageBox(icon, title, text, QMessageBox::NoButton, parent);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    // Texts may carry what the box sent: never read as markup.
    alert->setTextFormat(Qt::PlainText);
    if (!informative.isEmpty())
        alert->setInformativeText(informative);
    QList<QPushButton*> buttons;
    for (const Choice& choice : choices) {
        QPushButton* button = alert->addButton(choice.title, choice.role);
        button->setObjectName(choice.objectName);
        buttons << button;
    }
    if (defaultChoice >= 0 && defaultChoice < buttons.size())
        alert->setDefaultButton(buttons.at(defaultChoice));
    if (escapeChoice >= 0 && escapeChoice < buttons.size())
        alert->setEscapeButton(buttons.at(escapeChoice));
    fitTitle(alert);
    // With `context` as the receiver, Qt drops the connection when that object dies, so the
    // callback cannot run after it; without one the alert itself is the receiver. finished() also
    // comes when the box closes without a click.
    QObject::connect(alert, &QMessageBox::finished, context ? context : alert,
                     [alert, buttons, answered = std::move(answered)] {
                         // `buttons` keeps the order of `choices`, so the position found is the
                         // choice's index; a null clickedButton() is not in the list and gives -1.
                         if (answered)
                             answered(int(buttons.indexOf(alert->clickedButton())));
                     });
    alert->open();
    // The alert is gone some time after it closes, so a caller that keeps this pointer should hold
    // it in a QPointer.
    return alert;
}

namespace {

QMessageBox* openAlert(QWidget* parent, const QObject* context, const QString& title,
                       const QString& text, const QString& informative, const QString& acceptTitle,
                       const QString& rejectTitle, bool destructive,
                       std::function<void(bool accepted)> answered) {
    QList<SheetAlert::Choice> choices{
        {acceptTitle, destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole,
         QStringLiteral("acceptButton")}};
    // An empty rejectTitle makes an alert with the accept button alone.
    const bool twoButtons = !rejectTitle.isEmpty();
    if (twoButtons)
        choices.append({rejectTitle, QMessageBox::RejectRole, QStringLiteral("rejectButton")});
    // Accept is choice 0 and reject choice 1. With both buttons, Return takes 1 when destructive
    // and 0 otherwise, and Escape takes 1. With one button the default is 0 even when destructive,
    // and Escape is passed as -1.
    return SheetAlert::ask(parent, context, QMessageBox::Warning, title, text, informative, choices,
                           destructive && twoButtons ? 1 : 0, twoButtons ? 1 : -1,
                           [answered = std::move(answered)](int chosen) {
                               // Only index 0 counts as accepted: the reject button (1) and
                               // closing without a button (-1) both report false.
                               if (answered)
                                   answered(chosen == 0);
                           });
}

} // namespace

QMessageBox* SheetAlert::open(QWidget* parent, const QObject* context, const QString& title,
                              const QString& text, const QString& informative,
                              const QString& acceptTitle, const QString& rejectTitle,
                              std::function<void(bool accepted)> answered) {
    return openAlert(parent, context, title, text, informative, acceptTitle, rejectTitle, false,
                     std::move(answered));
}

QMessageBox* SheetAlert::openDestructive(QWidget* parent, const QObject* context,
                                         const QString& title, const QString& text,
                                         const QString& informative, const QString& acceptTitle,
                                         const QString& rejectTitle,
                                         std::function<void(bool accepted)> answered) {
    return openAlert(parent, context, title, text, informative, acceptTitle, rejectTitle, true,
                     std::move(answered));
}
