#pragma once

#include "base/RunToken.h"
#include "link/ZunoError.h"
#include "link/records/RouterModel.h"

#include <QObject>

// Tells the box to join or leave a network and reports how it went, on the
// GUI thread. A join's network is recorded, and its password saved in the
// credential store, only once the box has accepted it. The password is held
// only for the request and never logged.
class NetworkSwitch : public QObject {
    Q_OBJECT
public:
    explicit NetworkSwitch(QObject* parent = nullptr);
    ~NetworkSwitch() override;

    void joinRouter(const RouterModel& network);
    // removeRouterWithDeleteInfo.
    void leaveRouter();
    bool isBusy() const { return m_busy; }
    // Drops the answer of a request still on its way.
    void abandon();

Q_SIGNALS:
    void joined(const QString& ssid);
    void joinFailed(const QString& ssid, const ZunoError& error);
    void left();
    void leaveFailed(const ZunoError& error);
    // The join went through but the password could not be kept; `reason`
    // is the store's text (never the password).
    void passwordNotSaved(const QString& ssid, const QString& reason, bool storeUnavailable);

private:
    RunToken m_run;
    bool m_busy = false;
};
