/*
 * Runs the network dialog: polled listings become rows, and the user's choices become joins,
 * leaves and forgotten passwords. RouterPoller feeds listed, which splits the networks and has
 * reloadRows bring the row widgets up to date. Joins from a row, the password sheet or the
 * other-network sheet meet in joinRouter; NetworkSwitch answers with signals that lead to an alert
 * or to the restart countdown. Polling is locked before a question or a change begins, so a path
 * that gives up must unlock it again. The stored on/off preference, not the check box, decides
 * what is listed.
 */
#include "screens/network/RouterContentVC.h"

#include "base/SavedNetworks.h"
#include "base/ZUNODefaults.h"
#include "screens/network/CustomView.h"
#include "screens/network/OtherRouterVC.h"
#include "screens/network/RouterPassWordVC.h"
#include "widgets/SheetAlert.h"
#include "widgets/SpinnerView.h"
#include "widgets/ZunoTexts.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

RouterContentVC::RouterContentVC(QWidget* parent)
    : QDialog(parent)
    , m_quit([] { QCoreApplication::quit(); }) {
    setObjectName(QStringLiteral("RouterContentVC"));
    setWindowTitle(ZunoTexts::localized("Network Window Title"));
    setModal(true);
    resize(480, 400);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_wifiSwitch = new QCheckBox(ZunoTexts::localized("Use a Network"), this);
    m_wifiSwitch->setObjectName(QStringLiteral("wifiSwitch"));
    top->addWidget(m_wifiSwitch, 1);
    m_spinner = new SpinnerView(this);
    m_spinner->setObjectName(QStringLiteral("progressIndicator"));
    m_spinner->setFixedSize(24, 24);
    m_spinner->hide();
    top->addWidget(m_spinner);
    layout->addLayout(top);

    m_header = new QLabel(ZunoTexts::localized("Select a Network"), this);
    QFont bold = m_header->font();
    bold.setBold(true);
    m_header->setFont(bold);
    layout->addWidget(m_header);

    auto* scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::StyledPanel);
    m_rowsBox = new QWidget(scroll);
    m_rowsLayout = new QVBoxLayout(m_rowsBox);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(1); // rows of 30 plus 1: 31 points apart
    // The stretch stays last, because reloadRows inserts rows at their index in front of it; it
    // takes the spare height and keeps a short list packed at the top.
    m_rowsLayout->addStretch(1);
    scroll->setWidget(m_rowsBox);
    layout->addWidget(scroll, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    m_passwordNotice = new QLabel(this);
    m_passwordNotice->setObjectName(QStringLiteral("passwordNoticeLabel"));
    m_passwordNotice->setWordWrap(true);
    m_passwordNotice->setTextFormat(Qt::PlainText);
    m_passwordNotice->hide();
    layout->addWidget(m_passwordNotice);

    // viewDidLoad: the switch from the preference, the spinner when on.
    m_wifiSwitch->setChecked(ZUNODefaults::getRouterConnectOpen());
    showSpinner(m_wifiSwitch->isChecked());
    // clicked is emitted for the user's presses but not for setChecked, so the places that put the
    // switch back from code do not run changeWiFi again.
    connect(m_wifiSwitch, &QCheckBox::clicked, this, &RouterContentVC::changeWiFi);

    connect(&m_poller, &RouterPoller::listed, this, &RouterContentVC::listed);
    connect(&m_poller, &RouterPoller::pollFailed, this, [this](const ZunoError&) {
        // The previous rows stay; polling goes on.
        if (!m_counting)
            showSpinner(false);
        reloadRows();
    });
    connect(&m_switch, &NetworkSwitch::joined, this, &RouterContentVC::joined);
    connect(&m_switch, &NetworkSwitch::joinFailed, this, &RouterContentVC::joinFailed);
    connect(&m_switch, &NetworkSwitch::left, this,
            [this] { startCountdown(kRestartCountdownSeconds); });
    connect(&m_switch, &NetworkSwitch::leaveFailed, this, &RouterContentVC::leaveFailed);
    connect(&m_switch, &NetworkSwitch::passwordNotSaved, this,
            [this](const QString& ssid, const QString& reason, bool storeUnavailable) {
                // Its own label: the countdown rewrites the status line every second.
                m_passwordNotice->setText(ZunoTexts::localized(
                    storeUnavailable ? "Password Not Saved No Store" : "Password Not Saved",
                    {ssid, reason.isEmpty() ? ZunoTexts::localized("Unknown") : reason}));
                m_passwordNotice->show();
                // The notice can arrive after the restart alert has opened, which copied the
                // label's text at that moment; the open alert is then given the text as well.
                if (m_alert && m_alert->objectName() == QLatin1String("restartAlert"))
                    m_alert->setInformativeText(m_passwordNotice->text());
            });
    connect(&m_countdown, &Countdown::ticked, this, &RouterContentVC::changeProgressValue);
    connect(&m_countdown, &Countdown::finished, this, &RouterContentVC::showKillAPPAlert);
    reloadRows();
}

RouterContentVC::~RouterContentVC() {
    m_poller.lockGetRouters();
    m_switch.abandon();
}

void RouterContentVC::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // viewDidAppear.
    if (ZUNODefaults::getRouterConnectOpen() && !m_counting) {
        // Left out during a countdown: showSpinner would turn the progress display back into an
        // endless one, and polling has to stay locked while the box changes networks.
        showSpinner(true);
        m_poller.unlockGetRouters();
    }
}

void RouterContentVC::hideEvent(QHideEvent* event) {
    // viewDidDisappear: suspend polling.
    m_poller.lockGetRouters();
    QDialog::hideEvent(event);
}

QList<CustomView*> RouterContentVC::rows() const {
    // Direct children are enough, since reloadRows creates each row with m_rowsBox as its parent.
    return m_rowsBox->findChildren<CustomView*>(Qt::FindDirectChildrenOnly);
}

bool RouterContentVC::isSpinnerShown() const {
    // isHidden() tells the spinner's own state. isVisible() would also be false whenever the
    // dialog itself is not on screen.
    return !m_spinner->isHidden();
}

bool RouterContentVC::isBusy() const {
    // True from the request to the box through the countdown. It turns away new row actions and
    // keeps a closing sheet from unlocking the poller under a running change.
    return m_counting || m_switch.isBusy();
}

void RouterContentVC::showSpinner(bool shown) {
    // Undoes the determinate mode that startCountdown sets, so a spinner shown from here has no
    // progress value to follow.
    m_spinner->setDeterminate(false);
    m_spinner->setVisible(shown);
}

void RouterContentVC::listed(const QList<RouterModel>& networks) {
    if (!m_counting)
        showSpinner(false);
    // A reply can still arrive after the switch was turned off; its networks are then dropped and
    // the rows are drawn for the off state.
    if (!ZUNODefaults::getRouterConnectOpen()) {
        reloadRows();
        return;
    }
    m_listing =
        NetworkRows::split(networks, ZUNODefaults::currentRouter(),
                           [](const QString& name) { return SavedNetworks::savedPassword(name); });
    // Runs before reloadRows and may ask the credential store; each answer that comes later
    // reloads the rows on its own.
    checkSavedPasswords();
    reloadRows();
}

void RouterContentVC::checkSavedPasswords() {
    // Only whether a password is kept is remembered; the text is dropped at once.
    QList<RouterModel> candidates = m_listing.routerList;
    if (m_listing.current)
        candidates.prepend(*m_listing.current);
    for (const RouterModel& router : std::as_const(candidates)) {
        const QString name = router.routerSSID();
        // Open networks and those not marked as saved have no password to look up. A name already
        // asked about is skipped, so that repeated polls do not query the credential store each
        // time.
        if (!router.isSaved() || router.encryptionen() == 0 || m_passwordAsked.contains(name))
            continue;
        // Entered before the request rather than with its answer, so another poll in between does
        // not ask twice. The name leaves the set after a join or when the network is forgotten,
        // which lets the next listing ask again.
        m_passwordAsked.insert(name);
        SavedNetworks::routerPassword(
            name,
            [this, name](const CredentialResult& result) {
                // A failed lookup and an empty password both count as not kept.
                m_passwordKept.insert(name, result.ok && !result.password.isEmpty());
                reloadRows();
            },
            this);
    }
}

bool RouterContentVC::hasSavedPassword(const QString& name) const {
    // A name whose answer has not come yet counts as having no saved password.
    return m_passwordKept.value(name, false);
}

// Works out the wanted rows and their states first, then compares them with what is shown and
// rebuilds the widgets only on a difference. It can therefore be called freely after any change to
// the preference, the listing or the saved passwords.
void RouterContentVC::reloadRows() {
    const QString currentName = ZUNODefaults::currentRouter();
    const QList<RouterModel> models =
        NetworkRows::rows(ZUNODefaults::getRouterConnectOpen(), currentName, m_listing,
                          ZunoTexts::localized("Others"));
    QList<NetworkRows::RowState> states;
    QStringList key;
    for (const RouterModel& model : models) {
        const NetworkRows::RowState state =
            NetworkRows::stateOf(model, currentName, hasSavedPassword(model.routerSSID()));
        states.append(state);
        // One entry for each row, made of its name, security code and visible states. A value that
        // changes a row's look has to be part of it, or the old widget would stay in place.
        key << QStringLiteral("%1|%2|%3|%4|%5%6%7%8")
                   .arg(model.routerSSID())
                   .arg(model.encryptionen())
                   .arg(state.signalImage)
                   .arg(model.isOthers())
                   .arg(state.checkMark)
                   .arg(state.lock)
                   .arg(state.deleteButton)
                   .arg(state.connectButton);
    }
    // A poll that brings the same rows leaves them as they are (no flicker,
    // a pressed button stays under the pointer).
    m_header->setVisible(!models.isEmpty());
    m_scroll->setVisible(!models.isEmpty());
    if (key == m_rowsKey && rows().size() == models.size())
        return;
    m_rowsKey = key;
    // Deleted at once and not with deleteLater(), so that rows() no longer finds the old widgets
    // and the new ones get the right places in the layout.
    for (CustomView* row : rows())
        delete row;
    for (qsizetype i = 0; i < models.size(); ++i) {
        auto* row = new CustomView(models[i], states[i], m_rowsBox);
        connect(row, &CustomView::connectRouter, this, &RouterContentVC::connectRouter);
        connect(row, &CustomView::deleteRouter, this, &RouterContentVC::deleteRouter);
        connect(row, &CustomView::othersNewRouter, this, &RouterContentVC::othersNewRouter);
        m_rowsLayout->insertWidget(int(i), row);
        row->show();
    }
    // Reached only after a rebuild; an unchanged poll returns above without the signal.
    Q_EMIT rowsChanged();
}

void RouterContentVC::connectRouter(const RouterModel& router, CustomView*) {
    if (isBusy())
        return;
    // Locked for all three cases. From here either a join goes ahead, or the password sheet
    // unlocks polling when it closes without one.
    m_poller.lockGetRouters();
    switch (NetworkRows::connectAction(router,
                                       SavedNetworks::getRouterInfoWithSSID(router.routerSSID()))) {
    case NetworkRows::ConnectAction::JoinOpen:
        joinRouter(router, JoinOrigin::Screen);
        return;
    case NetworkRows::ConnectAction::JoinSaved:
        SavedNetworks::routerPassword(
            router.routerSSID(),
            [this, router](const CredentialResult& result) {
                // The network is marked as saved, but its password could not be read or is empty:
                // the user is asked for it instead of sending a join that lacks it.
                if (!result.ok || result.password.isEmpty())
                    return openPasswordSheet(router);
                // The row's model is left alone; only this copy carries the password to the join.
                RouterModel withPassword = router;
                withPassword.setPassword(result.password);
                joinRouter(withPassword, JoinOrigin::Screen);
            },
            this);
        return;
    case NetworkRows::ConnectAction::AskPassword:
        openPasswordSheet(router);
        return;
    }
}

void RouterContentVC::openPasswordSheet(const RouterModel& router) {
    m_poller.lockGetRouters();
    auto* sheet = new RouterPassWordVC(router, this);
    // Each opening makes a new sheet, which deletes itself on closing, so no typed password is
    // carried over to the next one.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_passwordSheet = sheet;
    connect(sheet, &RouterPassWordVC::joinRequested, this,
            [this](const RouterModel& network) { joinRouter(network, JoinOrigin::PasswordSheet); });
    connect(sheet, &RouterPassWordVC::passwordVCwillDisappear, this, [this] {
        // The sheet also closes after Join. If that join is already under way, polling stays
        // locked and the outcome decides when it resumes.
        if (!isBusy())
            m_poller.unlockGetRouters();
    });
    // open() returns at once, so the result comes through the signals connected above and not from
    // this call.
    sheet->open();
}

void RouterContentVC::othersNewRouter() {
    if (isBusy())
        return;
    openOtherSheet();
}

void RouterContentVC::openOtherSheet(const QString& name, int securityType) {
    m_poller.lockGetRouters();
    auto* sheet = new OtherRouterVC(this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Carries the name and security back into the sheet when a failed join is tried again; the
    // password has to be typed anew.
    sheet->preset(name, securityType);
    m_otherSheet = sheet;
    connect(sheet, &OtherRouterVC::joinRequested, this,
            [this](const RouterModel& network) { joinRouter(network, JoinOrigin::OtherSheet); });
    connect(sheet, &OtherRouterVC::otherVCwillDisappear, this, [this] {
        if (!isBusy())
            m_poller.unlockGetRouters();
    });
    sheet->open();
}

void RouterContentVC::joinRouter(const RouterModel& router, JoinOrigin origin) {
    m_poller.lockGetRouters();
    RouterModel retry = router;
    // The copy kept for a retry holds no password. Only the model handed to the switch below still
    // has it.
    retry.setPassword(QString());
    m_pendingJoin = retry;
    // Remembered for both outcomes: joined picks the countdown's length by it, and joinFailed
    // picks the way to try again.
    m_pendingOrigin = origin;
    // A notice from an earlier join must not appear in this one's restart alert.
    m_passwordNotice->hide();
    showSpinner(true);
    m_status->setText(ZunoTexts::localized("Joining Network", {router.routerSSID()}));
    m_switch.joinRouter(router);
}

void RouterContentVC::joined(const QString& ssid) {
    m_status->setText(ZunoTexts::localized("Network Joined", {ssid}));
    // The join may have changed what is stored for this network, so the remembered answer is
    // dropped and the next listing looks it up afresh.
    m_passwordAsked.remove(ssid);
    m_passwordKept.remove(ssid);
    // A network entered in the other-network sheet has a waiting time of its own; joins from a row
    // or the password sheet use the ordinary restart time.
    startCountdown(m_pendingOrigin == JoinOrigin::OtherSheet ? kHiddenJoinCountdownSeconds
                                                             : kRestartCountdownSeconds);
}

void RouterContentVC::joinFailed(const QString& ssid, const ZunoError& error) {
    showSpinner(false);
    m_status->clear();
    // Copied for the alert's answer, which comes later, so that it does not depend on what the
    // members hold by then.
    const std::optional<RouterModel> network = m_pendingJoin;
    const JoinOrigin origin = m_pendingOrigin;
    openAlert(ZunoTexts::localized("Join Failed", {ssid}), error.description,
              ZunoTexts::localized("Try Again"), ZunoTexts::localized("Cancel"),
              [this, network, origin](bool again) {
                  if (!again || !network) {
                      // Giving up ends the attempt, so polling resumes here. On a retry it stays
                      // locked, and the sheet or the new join takes over.
                      m_poller.unlockGetRouters();
                      return;
                  }
                  // The retry depends on where the join began. A hidden network goes back to its
                  // sheet with name and security filled in. Another protected network gets the
                  // password sheet, even if a saved password was used, so a wrong one can be
                  // replaced. An open network has nothing to correct and is joined again directly.
                  if (origin == JoinOrigin::OtherSheet)
                      openOtherSheet(network->routerSSID(), network->encryptionen());
                  else if (network->encryptionen() != 0)
                      openPasswordSheet(*network);
                  else
                      joinRouter(*network, origin);
              });
}

void RouterContentVC::changeWiFi(bool on) {
    if (on) {
        // Stored before the reload, because reloadRows and listed read the preference and not the
        // check box.
        ZUNODefaults::setRouterConnectOpen(true);
        showSpinner(true);
        m_poller.unlockGetRouters();
        reloadRows();
        return;
    }
    // The last listing names the network the box is on; the stored name serves while no listing
    // has told it.
    const QString name =
        m_listing.current ? m_listing.current->routerSSID() : ZUNODefaults::currentRouter();
    // With no current network there is nothing to leave, so the switch goes off without a question
    // and the listing is emptied.
    if (name.isEmpty()) {
        ZUNODefaults::setRouterConnectOpen(false);
        m_poller.lockGetRouters();
        m_listing = {};
        showSpinner(false);
        reloadRows();
        return;
    }
    // The rows stay as they are while the question is open. The preference changes only once the
    // user agrees.
    m_poller.lockGetRouters();
    openAlert(ZunoTexts::localized("Do you want to ignore network?", {name}), QString(),
              ZunoTexts::localized("Delete OK"), ZunoTexts::localized("Cancel"),
              [this](bool leave) {
                  if (!leave) {
                      // The click has already cleared the box, so Cancel has to set it again; the
                      // preference was never touched.
                      m_wifiSwitch->setChecked(true);
                      m_poller.unlockGetRouters();
                      return;
                  }
                  m_poller.cancelTimer();
                  // Turned off before the box has answered. If leaving fails, leaveFailed turns it
                  // on again.
                  ZUNODefaults::setRouterConnectOpen(false);
                  reloadRows();
                  removeRouterWithDeleteInfo();
              });
    reloadRows();
}

void RouterContentVC::removeRouterWithDeleteInfo() {
    showSpinner(true);
    m_status->setText(ZunoTexts::localized("Leaving Network"));
    // Returns before the outcome is known: success starts the restart countdown, and failure comes
    // back through leaveFailed.
    m_switch.leaveRouter();
}

void RouterContentVC::leaveFailed(const ZunoError& error) {
    showSpinner(false);
    m_status->clear();
    // The box stays on its network: so does the switch.
    ZUNODefaults::setRouterConnectOpen(true);
    m_wifiSwitch->setChecked(true);
    reloadRows();
    openAlert(ZunoTexts::localized("Leave Failed"), error.description,
              ZunoTexts::localized("Try Again"), ZunoTexts::localized("Cancel"),
              [this](bool again) {
                  if (again) {
                      // The preference and the switch were put back on just above, so a new
                      // attempt has to turn both off again, as changeWiFi did for the first.
                      ZUNODefaults::setRouterConnectOpen(false);
                      m_wifiSwitch->setChecked(false);
                      removeRouterWithDeleteInfo();
                  } else {
                      m_poller.unlockGetRouters();
                  }
              });
}

void RouterContentVC::deleteRouter(const RouterModel& router) {
    if (isBusy())
        return;
    m_poller.lockGetRouters();
    // Kept until the alert is answered and reset on either answer.
    m_deleteRouterInfo = router;
    openAlert(
        ZunoTexts::localized("Do you want to forget the Password of SSID", {router.routerSSID()}),
        QString(), ZunoTexts::localized("Delete OK"), ZunoTexts::localized("Cancel"),
        [this](bool forget) {
            if (forget && m_deleteRouterInfo) {
                const QString name = m_deleteRouterInfo->routerSSID();
                // Also deletes the password from the credential store.
                SavedNetworks::removeRouter(name);
                // Forgets the remembered lookup too. Otherwise a password saved later under this
                // name would not be asked for, and the row would go on using the old answer.
                m_passwordKept.remove(name);
                m_passwordAsked.remove(name);
                // The listing in hand is corrected in place, so these networks show the new state
                // now and not only after the next poll.
                for (RouterModel& network : m_listing.routerList)
                    if (network.routerSSID() == name)
                        network.setIsSaved(SavedNetworks::savedPassword(name));
                reloadRows();
            }
            m_deleteRouterInfo.reset();
            m_poller.unlockGetRouters();
        });
}

void RouterContentVC::startCountdown(int seconds) {
    // Set first, so that isBusy is true for the whole countdown, when the switch itself may
    // already have finished.
    m_counting = true;
    // Nothing more can be asked of the box while it changes networks.
    m_rowsBox->setEnabled(false);
    m_wifiSwitch->setEnabled(false);
    m_poller.lockGetRouters();
    // The spinner is set up directly here, because showSpinner would switch it back to the
    // indeterminate form.
    m_spinner->setDeterminate(true);
    m_spinner->setProgress(0.0);
    m_spinner->show();
    m_countdown.start(seconds);
}

void RouterContentVC::changeProgressValue(int secondsLeft) {
    // The arc follows the countdown's own fraction, while the status line counts the seconds left.
    m_spinner->setProgress(m_countdown.fraction());
    m_status->setText(ZunoTexts::localized("Restart Countdown", {QString::number(secondsLeft)}));
}

void RouterContentVC::showKillAPPAlert() {
    m_poller.cancelTimer();
    m_spinner->hide();
    // The notice's text is taken along if it is already showing; one that comes later is added by
    // the passwordNotSaved handler.
    QMessageBox* alert =
        openAlert(ZunoTexts::localized("Restart APP"),
                  m_passwordNotice->isHidden() ? QString() : m_passwordNotice->text(),
                  ZunoTexts::localized("Reconnect Button"), ZunoTexts::localized("Quit Button"),
                  [this](bool reconnect) {
                      if (!reconnect) {
                          if (m_quit)
                              m_quit();
                          return;
                      }
                      Q_EMIT reconnectRequested();
                      close();
                  });
    // That handler recognises the restart alert by this name, so the two strings have to stay the
    // same.
    alert->setObjectName(QStringLiteral("restartAlert"));
    // Escape dismisses the alert the harmless way: reconnect, never quit.
    alert->setEscapeButton(alert->findChild<QPushButton*>(QStringLiteral("acceptButton")));
}

QMessageBox* RouterContentVC::openAlert(const QString& text, const QString& informative,
                                        const QString& acceptTitle, const QString& rejectTitle,
                                        std::function<void(bool)> answered) {
    QMessageBox* alert = SheetAlert::open(this, this, windowTitle(), text, informative, acceptTitle,
                                          rejectTitle, std::move(answered));
    // Remembers the latest alert only. The answer function receives true for the accept button and
    // false for the reject button.
    m_alert = alert;
    return alert;
}
