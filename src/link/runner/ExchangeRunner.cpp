#include "link/runner/ExchangeRunner.h"

#include "base/NotificationCenter.h"
#include "base/RunFlags.h"
#include "base/ThreadHop.h"
#include "link/runner/ExchangeDeadline.h"
#include "wire/WireFormat.h"

#include <QVariantList>
#include <algorithm>
#include <climits>

ExchangeRunner::ExchangeRunner(QObject* parent)
    : QObject(parent)
    , m_connection(this) {
    m_silenceTimer.setSingleShot(true);
    connect(&m_silenceTimer, &QTimer::timeout, this, &ExchangeRunner::onSilenceTimer);
    m_deadlineTimer.setSingleShot(true);
    connect(&m_deadlineTimer, &QTimer::timeout, this, &ExchangeRunner::onDeadline);
    connect(&m_connection, &LinkSocket::connected, this, &ExchangeRunner::onConnected);
    connect(&m_connection, &LinkSocket::connectFailed, this, [this](const ZunoError& error) {
        finish({std::nullopt, error});
    });
    connect(&m_connection, &LinkSocket::readyRead, this, &ExchangeRunner::onReadyRead);
    connect(&m_connection, &LinkSocket::bytesWritten, this, &ExchangeRunner::noteActivity);
}

void ExchangeRunner::start(const Exchange& exchange) {
    m_exchange = &exchange;
    m_reader = ReplyReader(exchange.maxReplyBytes, exchange.sink.get());
    m_outcome = {};
    m_finished = false;
    const quint64 serial = ++m_serial;
    if (exchange.cancel) {
        if (exchange.cancel->isCancelled()) {
            cancelled(serial);
            return;
        }
        exchange.cancel->attach([hop = ThreadHop::toThreadOf(this), this, serial] {
            hop.post([this, serial] { cancelled(serial); });
        });
    }
    m_connection.connectToBox(exchange.host, exchange.port, exchange.connectTimeoutMs);
}

void ExchangeRunner::cancelled(quint64 serial) {
    if (serial != m_serial || m_finished)
        return;
    finish({std::nullopt,
            ZunoError{ZunoErrorCode::Cancelled, QStringLiteral("The transfer was cancelled.")}});
}

void ExchangeRunner::onConnected() {
    noteActivity();
    m_silenceTimer.start(m_exchange->silenceTimeoutMs);
    m_sinceConnected.start();
    m_deadlineMs =
        m_exchange->deadlineMs + ExchangeDeadline::transferMs(m_exchange->content.size());
    armDeadline();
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

void ExchangeRunner::armDeadline() {
    const qint64 left = std::max<qint64>(m_deadlineMs - m_sinceConnected.elapsed(), 0);
    m_deadlineTimer.start(int(std::min<qint64>(left, INT_MAX)));
}

void ExchangeRunner::onDeadline() {
    if (m_finished)
        return;
    finish({std::nullopt,
            ZunoError{ZunoErrorCode::DeadlinePassed,
                      QStringLiteral("The box took too long: the exchange did not end within %1 s.")
                          .arg(double(m_deadlineMs) / 1000.0)}});
}

void ExchangeRunner::onReadyRead() {
    while (!m_finished) {
        // A fast box keeps this loop busy: a cancel is seen between reads,
        // before its posted stop comes round.
        if (m_exchange->cancel && m_exchange->cancel->isCancelled()) {
            cancelled(m_serial);
            return;
        }
        const ReplyReader::Room room = m_reader.room();
        const LinkSocket::ReadResult result = m_connection.read(room.data, room.size);
        switch (result.status) {
        case LinkSocket::ReadStatus::Data:
            noteActivity();
            switch (m_reader.received(result.count)) {
            case ReplyReader::Step::More:
                break;
            case ReplyReader::Step::HeaderDone:
                onHeader();
                break;
            case ReplyReader::Step::Finished:
                // Closing leaves the rest unread; the box sees the connection go.
                finish(m_reader.takeOutcome());
                return;
            }
            break;
        case LinkSocket::ReadStatus::WouldBlock:
            return;
        case LinkSocket::ReadStatus::Closed:
        case LinkSocket::ReadStatus::Reset:
            m_reader.closed(result.status == LinkSocket::ReadStatus::Reset);
            finish(m_reader.takeOutcome());
            return;
        }
    }
}

void ExchangeRunner::onHeader() {
    const WireFormat::ReplyHeader& reply = m_reader.header();
    // A whole file may take long, but no longer than its size at the floor
    // rate; an unreadable size extends nothing.
    const qint64 announced = WireFormat::announcedSize(reply.size);
    if (announced > 0) {
        m_deadlineMs +=
            ExchangeDeadline::transferMs(std::min(announced, m_exchange->maxReplyBytes));
        armDeadline();
    }
    if (m_exchange->replyState)
        m_exchange->replyState->setFields({reply.code, reply.size, reply.event});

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

    // 2004 means the box could not tell what happened, so its event flag
    // tells nothing either; the re-detection it triggers refreshes the state.
    if (m_reader.replyCode() == ZunoErrorCode::BoxUnknownError)
        return;
    if (WireFormat::textBoolValue(reply.event) &&
        !RunFlags::sharedInstance().isPushDownloadImageList())
        NotificationCenter::sharedInstance()->postCameraEventDidChange();
}

void ExchangeRunner::finish(ExchangeOutcome outcome) {
    if (m_finished)
        return;
    m_finished = true;
    if (m_exchange->cancel)
        m_exchange->cancel->detach();
    m_silenceTimer.stop();
    m_deadlineTimer.stop();
    m_connection.close();
    // Whatever ended the exchange (a refused connection, the silence limit),
    // a sink that was not committed is told before the completion runs.
    m_reader.settleSink();
    m_outcome = std::move(outcome);
    Q_EMIT finished();
}
