/*
 * Shows how the connection to the box stands: a state line, a hint on what to check, and buttons
 * to open the connection screen or cancel the search. Signals for a changed status, a started
 * chain and a cancelled chain each lead to a handler that rewrites the texts and button
 * visibility, so the latest signal decides what is seen. The status comes from RunFlags: 2 is a
 * ready camera, 1 a box without camera, anything else no box. Only the status last shown and
 * whether a connection was lost are remembered between signals.
 */
#include "app/CaptureWorkspacePage.h"

#include "base/NotificationCenter.h"
#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "core/ConnectionChain.h"
#include "core/ConnectionCheck.h"
#include "widgets/ZunoStyle.h"
#include "widgets/ZunoTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CaptureWorkspacePage::CaptureWorkspacePage(QWidget* parent)
    : LayerView(ZunoStyle::backgroundColor(), parent)
    , m_title(new QLabel(this))
    , m_state(new QLabel(this))
    , m_hint(new QLabel(this))
    , m_connectionButton(new QPushButton(this))
    , m_cancelButton(new QPushButton(this)) {
    setObjectName(QStringLiteral("CaptureViewController"));
    auto* layout = new QVBoxLayout(this);
    // This stretch and the last one share the spare height 1 to 3, so of 400 spare pixels about
    // 100 go above the title.
    layout->addStretch(1);
    m_title->setText(ZunoTexts::localized("Capture Workspace"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    m_title->setFont(titleFont);
    m_state->setObjectName(QStringLiteral("connectionState"));
    m_state->setAlignment(Qt::AlignCenter);
    m_hint->setObjectName(QStringLiteral("connectionHint"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_hint->setFixedWidth(440);
    QPalette hintPalette = m_hint->palette();
    hintPalette.setColor(QPalette::WindowText, ZunoStyle::secondaryTextColor());
    m_hint->setPalette(hintPalette);
    m_connectionButton->setObjectName(QStringLiteral("connectionButton"));
    m_connectionButton->setText(ZunoTexts::localized("Connection Menu"));
    connect(m_connectionButton, &QPushButton::clicked, this,
            &CaptureWorkspacePage::connectionScreenRequested);
    layout->addWidget(m_title);
    layout->addWidget(m_state);
    layout->addSpacing(8);
    // In a row of its own, without alignment, so that the wrapped text gets
    // the height its width needs.
    auto* hintRow = new QHBoxLayout;
    // Equal stretches on both sides centre the hint, whose width is fixed.
    hintRow->addStretch(1);
    hintRow->addWidget(m_hint);
    hintRow->addStretch(1);
    layout->addLayout(hintRow);
    layout->addWidget(m_connectionButton, 0, Qt::AlignHCenter);
    m_cancelButton->setObjectName(QStringLiteral("cancelConnectButton"));
    m_cancelButton->setText(ZunoTexts::localized("Cancel"));
    m_cancelButton->hide();
    // The click goes straight to the chain. The page itself changes only when chainCancelled comes
    // back.
    connect(m_cancelButton, &QPushButton::clicked, ConnectionChain::sharedInstance(),
            &ConnectionChain::cancel);
    layout->addWidget(m_cancelButton, 0, Qt::AlignHCenter);
    // Kept in the upper part, clear of the progress indicator in the middle.
    layout->addStretch(3);

    connect(NotificationCenter::sharedInstance(),
            &NotificationCenter::NotificationConnectStateChanged, this,
            &CaptureWorkspacePage::connectStatusDidChange);
    connect(ConnectionChain::sharedInstance(), &ConnectionChain::chainStarted, this,
            &CaptureWorkspacePage::showConnecting);
    connect(ConnectionChain::sharedInstance(), &ConnectionChain::chainCancelled, this,
            &CaptureWorkspacePage::showCancelled);
    // The signals report changes only, so the present state is read once here. A chain may already
    // be running, its chainStarted long past; showConnecting therefore comes second, or the status
    // text and hint would cover it.
    connectStatusDidChange();
    if (ConnectionChain::sharedInstance()->isRunning())
        showConnecting();
}

// Leaves the remembered status alone, so the next status change is still compared with what was
// shown before the search.
void CaptureWorkspacePage::showConnecting() {
    // What to check is told once the attempt has ended, not while it runs;
    // which box is tried, and a way out, are told at once.
    const QString address = ConnectionChain::sharedInstance()->boxAddress();
    m_state->setText(address.isEmpty()
                         ? ZunoTexts::localized("Connecting")
                         : ZunoTexts::localized(QStringLiteral("Connecting To"), {address}));
    m_hint->hide();
    m_connectionButton->hide();
    m_cancelButton->show();
}

void CaptureWorkspacePage::showCancelled() {
    m_state->setText(ZunoTexts::localized(QStringLiteral("Search Cancelled"),
                                          {ConnectionChain::sharedInstance()->boxAddress()}));
    m_hint->setText(ZunoTexts::localized("Search Cancelled Hint"));
    m_hint->show();
    m_cancelButton->hide();
    m_connectionButton->show();
}

// Tests isHidden, not isVisible: a hint that was not hidden itself is returned even while the
// whole page is off screen.
QString CaptureWorkspacePage::hintText() const {
    return m_hint->isHidden() ? QString() : m_hint->text();
}

QString CaptureWorkspacePage::connectionText() const {
    return m_state->text();
}

// The status outranks the error code: a silent-box code left from the last attempt counts only
// when the status is neither 1 nor 2.
QString CaptureWorkspacePage::connectionTextNow() {
    switch (RunFlags::sharedInstance().currConnStatus()) {
    case 2:
        return ZunoTexts::localized(QStringLiteral("Camera Ready State"),
                                    {ZUNODefaults::cameraModel()});
    case 1:
        return ZunoTexts::localized(ConnectionChain::kNoCameraKey);
    default:
        break;
    }
    // A box that took the connection and said nothing is there, but stuck.
    const ConnectionChain* chain = ConnectionChain::sharedInstance();
    if (ConnectionCheck::isSilentBoxCode(chain->lastErrorCode()))
        return ZunoTexts::localized(QStringLiteral("Box Silent"), {chain->boxAddress()});
    return ZunoTexts::localized(ConnectionChain::kNoBoxKey);
}

void CaptureWorkspacePage::connectStatusDidChange() {
    // Without a usable camera, say what to check and where to look again.
    const long status = RunFlags::sharedInstance().currConnStatus();
    // Status 0 after 1 or 2 means a lost connection, and it stays lost while 0 repeats: 2, 0, 0
    // gives false, true, true, and a following 1 clears it. A run that has only seen 0 reads as no
    // box. The old m_shownStatus is needed here, so it is updated afterwards.
    m_lost = status == 0 && (m_lost || m_shownStatus == 1 || m_shownStatus == 2);
    m_shownStatus = status;
    m_state->setText(m_lost ? ZunoTexts::localized("Box Connection Lost") : connectionTextNow());
    const bool silent =
        ConnectionCheck::isSilentBoxCode(ConnectionChain::sharedInstance()->lastErrorCode());
    // A box without camera outranks a silent one. With status 2 a text is set as well, but the
    // next line hides it, and hintText() then returns nothing.
    m_hint->setText(ZunoTexts::localized(status == 1 ? "No Camera Hint"
                                         : silent    ? "Box Silent Hint"
                                                     : "No Box Hint"));
    m_hint->setVisible(status != 2);
    m_connectionButton->setVisible(status != 2);
    // Follows the chain rather than the status, so a status change in the middle of a search keeps
    // the way out on screen.
    m_cancelButton->setVisible(ConnectionChain::sharedInstance()->isRunning());
}
