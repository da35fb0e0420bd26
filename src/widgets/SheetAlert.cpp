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
    const int width = metrics.horizontalAdvance(alert->windowTitle()) + kTitleBarRoom;
    // A row of its own below the buttons: the box's own sizing keeps it.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

namespace {

QMessageBox* openAlert(QWidget* parent, const QObject* context, const QString& title,
                       const QString& text, const QString& informative, const QString& acceptTitle,
                       const QString& rejectTitle, bool destructive,
                       std::function<void(bool accepted)> answered) {
    auto* alert = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    // Texts may carry what the box sent: never read as markup.
    alert->setTextFormat(Qt::PlainText);
    if (!informative.isEmpty())
        alert->setInformativeText(informative);
    QPushButton* accept = alert->addButton(acceptTitle, destructive ? QMessageBox::DestructiveRole
                                                                    : QMessageBox::AcceptRole);
    accept->setObjectName(QStringLiteral("acceptButton"));
    QPushButton* reject = nullptr;
    if (!rejectTitle.isEmpty()) {
        reject = alert->addButton(rejectTitle, QMessageBox::RejectRole);
        reject->setObjectName(QStringLiteral("rejectButton"));
        alert->setEscapeButton(reject);
    }
    alert->setDefaultButton(destructive && reject ? reject : accept);
    SheetAlert::fitTitle(alert);
    QObject::connect(alert, &QMessageBox::finished, context ? context : alert,
                     [alert, accept, answered = std::move(answered)] {
                         if (answered)
                             answered(alert->clickedButton() == accept);
                     });
    alert->open();
    return alert;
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
