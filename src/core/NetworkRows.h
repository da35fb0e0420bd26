#pragma once

#include "link/records/RouterModel.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

// The network screen's rules without widgets: which rows there are, in which
// order, what each row shows, and what its connect button does.
class NetworkRows {
public:
    NetworkRows() = delete;

    // One poll's answer split around the network the box reports joined.
    struct Listing {
        std::optional<RouterModel> current;
        QList<RouterModel> routerList; // the others, in the box's order
    };
    // `isSaved` gives the confirmed flag of a name's saved record.
    static Listing split(const QList<RouterModel>& reply, const QString& currentName,
                         const std::function<bool(const QString&)>& isSaved);

    // No rows while the switch is off; else the current network first (when
    // the stored name is set and listed), the others, then "Others".
    static QList<RouterModel> rows(bool switchOn, const QString& currentName,
                                   const Listing& listing, const QString& othersTitle);

    // What one row shows.
    struct RowState {
        bool checkMark = false; // the box is on this network
        bool lock = false;      // secured
        QString signalImage;    // empty: no image
        bool deleteButton = false;
        bool connectButton = false;
        bool joinOthersButton = false;
    };
    // `hasSavedPassword`: a non-empty password is kept for this name.
    static RowState stateOf(const RouterModel& row, const QString& currentName,
                            bool hasSavedPassword);
    // Signal 1 to 5 as "wifi_0" to "wifi_3"; anything else: no image.
    static QString signalImage(qint32 signalPower);

    enum class ConnectAction {
        JoinOpen,    // an open network: join at once
        JoinSaved,   // the saved password, of the same security code
        AskPassword, // the password sheet
    };
    static ConnectAction connectAction(const RouterModel& row,
                                       const std::optional<QVariantMap>& savedRecord);
};
