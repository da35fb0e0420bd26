#pragma once

#include "core/Countdown.h"
#include "core/NetworkRows.h"
#include "core/NetworkSwitch.h"
#include "core/RouterPoller.h"
#include "screens/network/OtherRouterVC.h"
#include "screens/network/RouterPassWordVC.h"

#include <QDialog>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <functional>
#include <optional>

class CustomView;
class QCheckBox;
class QLabel;
class QVBoxLayout;
class SpinnerView;

// The box's network screen: the switch that has the box use a Wi-Fi network,
// the networks it sees (polled every 2 s while shown), joining a listed or a
// hidden network, leaving, and forgetting a saved password. After the box has
// accepted a join or leave it counts down, then offers to reconnect (the
// connection chain finds the box on its new network) or to quit; a refused
// join or leave is reported with a way to try again.
class RouterContentVC : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRestartCountdownSeconds = 10;
    // After a hidden network's join the restart comes sooner.
    static constexpr int kHiddenJoinCountdownSeconds = 2;

    explicit RouterContentVC(QWidget* parent = nullptr);
    ~RouterContentVC() override;

    // What "Quit" in the restart alert does; quits the application unless a
    // test says otherwise.
    void setQuitApplication(std::function<void()> quit) { m_quit = std::move(quit); }
    // Tests shorten the poll and the countdown's step.
    void setPollIntervalMs(int ms) { m_poller.setIntervalMs(ms); }
    void setCountdownStepMs(int ms) { m_countdown.setStepMs(ms); }

    QList<CustomView*> rows() const;
    QCheckBox* wifiSwitch() const { return m_wifiSwitch; }
    bool isSpinnerShown() const;
    bool isCountingDown() const { return m_countdown.isRunning(); }
    int secondsLeft() const { return m_countdown.remaining(); }
    QLabel* statusLabel() const { return m_status; }
    // Why a joined network's password was not kept; stays through the
    // countdown and goes with the restart alert.
    QLabel* passwordNoticeLabel() const { return m_passwordNotice; }
    const RouterPoller& poller() const { return m_poller; }
    // The sheets open now, if any.
    RouterPassWordVC* passwordSheet() const { return m_passwordSheet; }
    OtherRouterVC* otherSheet() const { return m_otherSheet; }

    // Actions (the rows' delegate and the switch).
    void connectRouter(const RouterModel& router, CustomView* cell);
    void deleteRouter(const RouterModel& router);
    void othersNewRouter();
    void changeWiFi(bool on);

Q_SIGNALS:
    // Every redraw of the rows.
    void rowsChanged();
    // "Reconnect" in the restart alert: the screen closes; whoever opened it
    // looks for the box again.
    void reconnectRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum class JoinOrigin { Screen, PasswordSheet, OtherSheet };

    void listed(const QList<RouterModel>& networks);
    void reloadRows();
    void checkSavedPasswords();
    bool hasSavedPassword(const QString& name) const;
    void showSpinner(bool shown);
    bool isBusy() const;

    void joinRouter(const RouterModel& router, JoinOrigin origin);
    void removeRouterWithDeleteInfo();
    void joined(const QString& ssid);
    void joinFailed(const QString& ssid, const ZunoError& error);
    void leaveFailed(const ZunoError& error);
    void startCountdown(int seconds);
    void changeProgressValue(int secondsLeft);
    void showKillAPPAlert();
    void openPasswordSheet(const RouterModel& router);
    void openOtherSheet(const QString& name = QString(), int securityType = 0);
    QMessageBox* openAlert(const QString& text, const QString& informative,
                           const QString& acceptTitle, const QString& rejectTitle,
                           std::function<void(bool accepted)> answered);

    RouterPoller m_poller;
    NetworkSwitch m_switch;
    Countdown m_countdown;
    std::function<void()> m_quit;

    // routerList / currentRouter of the last answer.
    NetworkRows::Listing m_listing;
    std::optional<RouterModel> m_deleteRouterInfo;
    // Whether a non-empty password is kept, per name (never the password).
    QHash<QString, bool> m_passwordKept;
    QSet<QString> m_passwordAsked;
    // The join in flight, for "Try Again" (without its password).
    std::optional<RouterModel> m_pendingJoin;
    JoinOrigin m_pendingOrigin = JoinOrigin::Screen;
    bool m_counting = false;
    QStringList m_rowsKey;

    QCheckBox* m_wifiSwitch = nullptr;
    QLabel* m_header = nullptr;
    QWidget* m_scroll = nullptr;
    QWidget* m_rowsBox = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_passwordNotice = nullptr;
    SpinnerView* m_spinner = nullptr;
    QPointer<QMessageBox> m_alert;
    QPointer<RouterPassWordVC> m_passwordSheet;
    QPointer<OtherRouterVC> m_otherSheet;
};
