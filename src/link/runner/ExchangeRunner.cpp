#include "link/runner/ExchangeRunner.h"

#include "base/NotificationCenter.h"
#include "base/RunFlags.h"
#include "wire/NumberText.h"
#include "wire/WireFormat.h"

#include <QVariantList>

// A body's first reservation follows the announced size, but a size the box
// got wrong must not make us reserve gigabytes up front.
static constexpr qint64 kMaxInitialReservation = qint64(64) << 20;
static constexpr qint64 kMinGrowth = qint64(64) << 10;

ExchangeRunner::ExchangeRunner(QObject* parent)
    : QObject(parent)
    , m_connection(this)
    , m_header(WireFormat::kHeaderSize, '\0') {
    m_silenceTimer.setSingleShot(true);
    connect(&m_silenceTimer, &QTimer::timeout, this, &ExchangeRunner::onSilenceTimer);
    connect(&m_connection, &LinkSocket::connected, this, &ExchangeRunner::onConnected);
    connect(&m_connection, &LinkSocket::connectFailed, this, [this](const ZunoError& error) {
        finish({std::nullopt, error});
    });
    connect(&m_connection, &LinkSocket::readyRead, this, &ExchangeRunner::onReadyRead);
    connect(&m_connection, &LinkSocket::bytesWritten, this, &ExchangeRunner::noteActivity);
}

void ExchangeRunner::start(const Exchange& exchange) {
    m_exchange = &exchange;
    m_headerUsed = 0;
    m_headerDone = false;
    m_replyCode.clear();
    m_announced = -1;
    m_body = QByteArray();
    m_bodyUsed = 0;
    m_outcome = {};
    m_finished = false;
    m_connection.connectToBox(exchange.host, exchange.port, exchange.connectTimeoutMs);
}

void ExchangeRunner::onConnected() {
    noteActivity();
    m_silenceTimer.start(m_exchange->silenceTimeoutMs);
    m_connection.write(WireFormat::buildRequest(m_exchange->headerText, m_exchange->content));
}

void ExchangeRunner::noteActivity() {
    m_sinceActivity.start();
}

void ExchangeRunner::onSilenceTimer() {
    if (m_finished)
        return;
    const qint64 left = m_exchange->silenceTimeoutMs - m_sinceActivity.elapsed();
    if (left > 0) {
        m_silenceTimer.start(int(left));
        return;
    }
    finish({std::nullopt, ZunoError{ZunoErrorCode::SilenceTimeout,
                                    QStringLiteral("The box stopped answering (no data for %1 s).")
                                        .arg(m_exchange->silenceTimeoutMs / 1000.0)}});
}

void ExchangeRunner::onReadyRead() {
    while (!m_finished) {
        char* into;
        qint64 room;
        if (!m_headerDone) {
            into = m_header.data() + m_headerUsed;
            room = WireFormat::kHeaderSize - m_headerUsed;
        } else {
            if (m_bodyUsed == m_body.size())
                m_body.resize(std::max<qint64>(m_body.size() * 2, m_bodyUsed + kMinGrowth));
            into = m_body.data() + m_bodyUsed;
            room = m_body.size() - m_bodyUsed;
        }

        const LinkSocket::ReadResult result = m_connection.read(into, room);
        switch (result.status) {
        case LinkSocket::ReadStatus::Data:
            noteActivity();
            if (!m_headerDone) {
                m_headerUsed += result.count;
                if (m_headerUsed == WireFormat::kHeaderSize)
                    onHeader();
            } else {
                m_bodyUsed += result.count;
            }
            break;
        case LinkSocket::ReadStatus::WouldBlock:
            return;
        case LinkSocket::ReadStatus::Closed:
            onPeerClosed(false);
            return;
        case LinkSocket::ReadStatus::Reset:
            onPeerClosed(true);
            return;
        }
    }
}

void ExchangeRunner::onHeader() {
    m_headerDone = true;
    const WireFormat::ReplyHeader reply = WireFormat::parseReplyHeader(m_header);
    m_replyCode = reply.code;
    if (m_exchange->replyState)
        m_exchange->replyState->setFields({reply.code, reply.size, reply.event});

    m_announced = WireFormat::announcedSize(reply.size);
    if (m_announced >= 0)
        m_body.resize(std::min(m_announced, kMaxInitialReservation) + 1);

    // Receive-size announcement: the content's part before its first comma
    // (a byte content as it is), when both it and the size say something. A
    // secret content (a network password) is never handed to listeners.
    QVariant contentPart;
    qsizetype contentPartLength = 0;
    if (m_exchange->contentIsText) {
        const QString text = QString::fromLatin1(m_exchange->content);
        const QString part = text.section(QLatin1Char(','), 0, 0);
        contentPartLength = part.size();
        contentPart = part;
    } else {
        contentPartLength = m_exchange->content.size();
        contentPart = m_exchange->content;
    }
    if (reply.size.size() >= 2 && contentPartLength >= 2 && !m_exchange->contentIsSecret) {
        NotificationCenter::sharedInstance()->postReceiveSize(
            QVariantList{QString::fromLatin1(m_exchange->headerText), contentPart, reply.size});
    }

    if (NumberText::integerValue(reply.code) == ZunoErrorCode::BoxUnknownError)
        return;
    if (WireFormat::textBoolValue(reply.event) &&
        !RunFlags::sharedInstance().isPushDownloadImageList())
        NotificationCenter::sharedInstance()->postCameraEventDidChange();
}

void ExchangeRunner::onPeerClosed(bool reset) {
    if (!m_headerDone) {
        finish(
            {std::nullopt, ZunoError{ZunoErrorCode::NoResponse, QStringLiteral("No response.")}});
        return;
    }
    m_body.truncate(m_bodyUsed);

    switch (NumberText::integerValue(m_replyCode)) {
    case ZunoErrorCode::BoxError:
        finish({std::nullopt, ZunoError{ZunoErrorCode::BoxError, QString::fromLatin1(m_body)}});
        return;
    case ZunoErrorCode::NotSupported:
        finish({std::nullopt,
                ZunoError{ZunoErrorCode::NotSupported, QStringLiteral("Command Not Support")}});
        return;
    case ZunoErrorCode::BoxUnknownError:
        finish({std::nullopt,
                ZunoError{ZunoErrorCode::BoxUnknownError, QStringLiteral("Unknown Error")}});
        return;
    default:
        break;
    }

    // Some network stacks end every connection with a reset; once the
    // announced body is in, the reply is whole however the box closed.
    const bool wholeBody = m_announced >= 0 && m_bodyUsed >= m_announced;
    if (reset && !wholeBody) {
        finish({std::nullopt,
                ZunoError{ZunoErrorCode::ConnectionBroken,
                          QStringLiteral("The connection to the box broke after %1 bytes of the "
                                         "reply.")
                              .arg(m_bodyUsed)}});
        return;
    }
    if (m_announced >= 0 && m_bodyUsed < m_announced) {
        finish({std::nullopt, ZunoError{ZunoErrorCode::ReplyCutShort,
                                        QStringLiteral("The reply was cut short: %1 of %2 bytes.")
                                            .arg(m_bodyUsed)
                                            .arg(m_announced)}});
        return;
    }
    if (m_body.isEmpty())
        finish({std::nullopt, std::nullopt});
    else
        finish({std::move(m_body), std::nullopt});
}

void ExchangeRunner::finish(ExchangeOutcome outcome) {
    if (m_finished)
        return;
    m_finished = true;
    m_silenceTimer.stop();
    m_connection.close();
    m_outcome = std::move(outcome);
    Q_EMIT finished();
}
