/*
 * Turns one list of networks from the box into screen rows and decides what each row shows and
 * does. split() sets the joined network apart and marks saved ones, rows() puts the result in
 * display order, and stateOf() and connectAction() then judge single rows. All of it works on
 * arguments and copies, without state of its own.
 */
#include "core/NetworkRows.h"

#include "base/PreferenceKeys.h"

NetworkRows::Listing NetworkRows::split(const QList<RouterModel>& reply, const QString& currentName,
                                        const std::function<bool(const QString&)>& isSaved) {
    Listing listing;
    for (RouterModel network : reply) {
        // A missing callback counts as nothing saved.
        network.setIsSaved(isSaved && isSaved(network.routerSSID()));
        // Only the first entry with the joined name becomes current; a second of the same name
        // stays in the list.
        if (!currentName.isEmpty() && network.routerSSID() == currentName && !listing.current)
            listing.current = network;
        else
            listing.routerList.append(network);
    }
    return listing;
}

QList<RouterModel> NetworkRows::rows(bool switchOn, const QString& currentName,
                                     const Listing& listing, const QString& othersTitle) {
    QList<RouterModel> rows;
    if (!switchOn)
        return rows;
    if (!currentName.isEmpty() && listing.current)
        rows.append(*listing.current);
    rows.append(listing.routerList);
    RouterModel others;
    others.setRouterSSID(othersTitle);
    others.setIsOthers(true);
    rows.append(others);
    return rows;
}

QString NetworkRows::signalImage(qint32 signalPower) {
    switch (signalPower) {
    case 1:
        return QStringLiteral("wifi_0");
    case 2:
        return QStringLiteral("wifi_1");
    case 3:
        return QStringLiteral("wifi_2");
    case 4:
    case 5:
        return QStringLiteral("wifi_3");
    default:
        return QString();
    }
}

NetworkRows::RowState NetworkRows::stateOf(const RouterModel& row, const QString& currentName,
                                           bool hasSavedPassword) {
    RowState state;
    if (row.isOthers()) {
        state.joinOthersButton = true;
        // This row stands for no listed network, so the name, lock and signal rules are skipped.
        return state;
    }
    const bool isCurrent = !currentName.isEmpty() && row.routerSSID() == currentName;
    state.checkMark = isCurrent;
    state.lock = row.encryptionen() != 0;
    state.signalImage = signalImage(row.signalPower());
    // The current network's password can be forgotten too: the box stays on
    // it, and a later join asks for the password again.
    state.deleteButton = row.isSaved() && hasSavedPassword;
    state.connectButton = !isCurrent;
    return state;
}

NetworkRows::ConnectAction
NetworkRows::connectAction(const RouterModel& row, const std::optional<QVariantMap>& savedRecord) {
    if (row.encryptionen() == 0)
        return ConnectAction::JoinOpen;
    // The row's code is not 0 here, so a record lacking the key, which reads as 0, cannot match. A
    // record saved with code 3 for a row now reporting 4 leads to the password sheet.
    const bool sameCode =
        savedRecord &&
        savedRecord->value(QString::fromLatin1(PreferenceKeys::kSaveRouterEncryptionenKey))
                .toLongLong() == row.encryptionen();
    return sameCode && row.isSaved() ? ConnectAction::JoinSaved : ConnectAction::AskPassword;
}
