/*
 * Offers one picture entry as the overlay reference, through a popup whose single action writes
 * the entry and the overlay switch to the stored defaults.
 */
#include "screens/capture/OverlayReferenceMenu.h"

#include "base/ZUNODefaults.h"
#include "widgets/ZunoTexts.h"

#include <QMenu>

void OverlayReferenceMenu::use(const QString& entry) {
    ZUNODefaults::setOverlayReference(entry);
    ZUNODefaults::setOverlay(true);
}

QMenu* OverlayReferenceMenu::popup(QWidget* parent, const QString& entry, QPoint globalAt) {
    if (entry.isEmpty())
        return nullptr;
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("overlayReferenceMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* item = menu->addAction(ZunoTexts::localized("Overlay Use Picture"));
    // The popup returns before a choice is made, so the lambda keeps its own copy of the entry.
    QObject::connect(item, &QAction::triggered, menu, [entry] { use(entry); });
    menu->popup(globalAt);
    return menu;
}
