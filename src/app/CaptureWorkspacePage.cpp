#include "CaptureWorkspacePage.h"

#include "ConnectionChain.h"
#include "NotificationCenter.h"
#include "RunFlags.h"
#include "ZUNODefaults.h"
#include "ZunoStyle.h"
#include "ZunoTexts.h"

#include <QLabel>
#include <QVBoxLayout>

CaptureWorkspacePage::CaptureWorkspacePage(QWidget* parent)
    : LayerView(ZunoStyle::backgroundColor(), parent)
    , m_title(new QLabel(this))
    , m_state(new QLabel(this)) {
    setObjectName(QStringLiteral("CaptureViewController"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    m_title->setText(ZunoTexts::localized("Capture Workspace"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    m_title->setFont(titleFont);
    m_state->setObjectName(QStringLiteral("connectionState"));
    m_state->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title);
    layout->addWidget(m_state);
    // Kept in the upper part, clear of the progress indicator in the middle.
    layout->addStretch(3);

    connect(NotificationCenter::sharedInstance(),
            &NotificationCenter::NotificationConnectStateChanged, this,
            &CaptureWorkspacePage::connectStatusDidChange);
    connect(ConnectionChain::sharedInstance(), &ConnectionChain::chainStarted, this,
            [this] { m_state->setText(ZunoTexts::localized("Connecting")); });
    if (ConnectionChain::sharedInstance()->isRunning())
        m_state->setText(ZunoTexts::localized("Connecting"));
    else
        connectStatusDidChange();
}

QString CaptureWorkspacePage::connectionText() const {
    return m_state->text();
}

QString CaptureWorkspacePage::connectionTextNow() {
    switch (RunFlags::sharedInstance().currConnStatus()) {
    case 2:
        return ZunoTexts::localized(QStringLiteral("Camera Ready State"),
                                    {ZUNODefaults::cameraModel()});
    case 1:
        return ZunoTexts::localized(ConnectionChain::kNoCameraKey);
    default:
        return ZunoTexts::localized(ConnectionChain::kNoBoxKey);
    }
}

void CaptureWorkspacePage::connectStatusDidChange() {
    m_state->setText(connectionTextNow());
}
