/*
 * Carries one request and its reply over an accepted socket, driven by socket signals and two
 * timers. readRequest() gathers bytes until the request is whole and hands it to the responder,
 * and send() starts the plan that comes back. From there bytesWritten signals run endIfWritten(),
 * which feeds the next generated or filler chunk or closes. m_dripped and m_generatedSent together
 * give the position in the reply. The ways out meet in finish().
 */
#include "sim/BoxConnection.h"

#include "wire/WireFormat.h"

#include <QTcpSocket>
#include <algorithm>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

BoxConnection::BoxConnection(QTcpSocket* socket, Responder responder, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_responder(std::move(responder)) {
    m_socket->setParent(this);
    // Dripped bytes must leave one by one.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QTcpSocket::readyRead, this, &BoxConnection::readRequest);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &BoxConnection::endIfWritten);
    connect(m_socket, &QTcpSocket::disconnected, this, &BoxConnection::finish);
    // An error ends the exchange only once the socket is unconnected.
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            finish();
    });
    m_requestTimer.setSingleShot(true);
    m_requestTimer.setInterval(kRequestTimeoutMs);
    connect(&m_requestTimer, &QTimer::timeout, this, [this] {
        m_socket->abort();
        finish();
    });
    connect(&m_dripTimer, &QTimer::timeout, this, &BoxConnection::dripNextByte);
}

// The client may have left, or sent bytes, before the constructor connected the signals. No
// further signal is certain in either case, so the state is checked and the buffer read by hand.
void BoxConnection::start() {
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        finish();
        return;
    }
    m_requestTimer.start();
    readRequest();
}

void BoxConnection::readRequest() {
    // Read even while replying, so that late bytes leave the socket's buffer and are dropped.
    const QByteArray incoming = m_socket->readAll();
    if (m_replying)
        return; // anything after the request is not read
    m_request += incoming;
    if (m_contentLength < 0 && m_request.size() >= WireFormat::kHeaderSize) {
        const WireFormat::RequestHeader header = WireFormat::parseRequestHeader(
            QByteArrayView(m_request).first(WireFormat::kHeaderSize));
        // A header without a readable length announces no content.
        m_contentLength = std::max<qint64>(header.length, 0);
        if (m_contentLength > kMaxContent) {
            m_socket->abort();
            finish();
            return;
        }
    }
    // With 5 bytes of content announced, the request is whole at 25 bytes; what follows them is
    // left out of both arguments.
    if (m_contentLength < 0 || m_request.size() < WireFormat::kHeaderSize + m_contentLength)
        return;
    m_replying = true;
    m_requestTimer.stop();
    send(m_responder(m_request.first(WireFormat::kHeaderSize),
                     m_request.mid(WireFormat::kHeaderSize, m_contentLength)));
}

void BoxConnection::send(const ReplyPlan& plan) {
    m_plan = plan;
    if (plan.held) {
        m_held = true;
        return;
    }
    if (plan.ending == ReplyPlan::Ending::Silence)
        return; // the client's leaving ends the exchange
    if (plan.dripDelayMs >= 0 && !plan.bytes.isEmpty()) {
        m_dripTimer.start(plan.dripDelayMs);
        return;
    }
    // A pause after 100 body bytes becomes stream offset 120, as the header's 20 bytes count too.
    if (plan.pauseAfterBody >= 0)
        m_pauseAt = WireFormat::kHeaderSize + plan.pauseAfterBody;
    m_dripped = beforePause(plan.bytes.size());
    m_socket->write(plan.bytes.constData(), m_dripped);
    // An empty reply raises no bytesWritten, so the end is checked here as well.
    endIfWritten();
}

// With a pause at 120 and 80 bytes already sent, a wish for 65536 gives 40; at the pause it gives
// 0.
qint64 BoxConnection::beforePause(qint64 wanted) const {
    if (m_pauseAt < 0)
        return wanted;
    return std::clamp<qint64>(m_pauseAt - (m_dripped + m_generatedSent), 0, wanted);
}

// A paused reply first sends the rest of its ready bytes, and endIfWritten() goes on with any
// generated part. A held one goes through send() again with the held mark cleared, or it would be
// held once more.
void BoxConnection::release() {
    if (m_pauseAt >= 0 && !m_finished) {
        m_pauseAt = -1;
        if (m_dripped < m_plan.bytes.size()) {
            m_socket->write(m_plan.bytes.constData() + m_dripped, m_plan.bytes.size() - m_dripped);
            m_dripped = m_plan.bytes.size();
        }
        endIfWritten();
        return;
    }
    if (!m_held || m_finished)
        return;
    m_held = false;
    ReplyPlan plan = m_plan;
    plan.held = false;
    send(plan);
}

void BoxConnection::dripNextByte() {
    if (m_dripped >= m_plan.bytes.size())
        return;
    m_socket->write(m_plan.bytes.constData() + m_dripped, 1);
    if (++m_dripped == m_plan.bytes.size())
        m_dripTimer.stop();
}

// True means that more is to come or a pause is on, which keeps endIfWritten() from starting the
// flood or closing.
bool BoxConnection::writeGenerated() {
    // Like the flood, a chunk once the last has left: a large file is made
    // as it goes out, never held.
    static constexpr qint64 kChunk = 64 * 1024;
    if (m_generatedSent >= m_plan.generated.size)
        return false;
    const qint64 room = beforePause(kChunk);
    if (room == 0)
        return true; // paused: the rest once released
    QByteArray chunk(room, Qt::Uninitialized);
    const qint64 n = m_plan.generated.fill(m_generatedSent, chunk.data(), room);
    m_generatedSent += n;
    m_socket->write(chunk.constData(), n);
    return true;
}

bool BoxConnection::flood() {
    // A chunk at a time, the next once the last has left: an endless flood
    // must not pile up in the socket's buffer.
    static const QByteArray chunk(64 * 1024, 'F');
    // A flood of 100000 bytes goes out as 65536 and 34464, after which this returns false; with a
    // negative count it never does.
    if (m_plan.floodBytes >= 0 && m_flooded >= m_plan.floodBytes)
        return false;
    const qint64 size = m_plan.floodBytes < 0
                            ? chunk.size()
                            : std::min<qint64>(chunk.size(), m_plan.floodBytes - m_flooded);
    m_flooded += size;
    m_socket->write(chunk.constData(), size);
    return true;
}

void BoxConnection::endIfWritten() {
    if (!m_replying || m_ending || m_finished || m_plan.ending == ReplyPlan::Ending::Silence ||
        m_dripped < m_plan.bytes.size() || m_socket->bytesToWrite() > 0)
        return;
    if (writeGenerated() || flood())
        return;
    // Set before closing, so that signals raised meanwhile cannot start a second ending.
    m_ending = true;
    if (m_plan.ending == ReplyPlan::Ending::Reset)
        resetConnection();
    else
        m_socket->disconnectFromHost();
}

void BoxConnection::resetConnection() {
    // A zero linger time makes closing the descriptor send a reset rather
    // than a clean close.
    const qintptr descriptor = m_socket->socketDescriptor();
    if (descriptor != -1) {
        struct linger noLinger = {1, 0};
#ifdef Q_OS_WIN
        ::setsockopt(SOCKET(descriptor), SOL_SOCKET, SO_LINGER,
                     reinterpret_cast<const char*>(&noLinger), sizeof noLinger);
#else
        ::setsockopt(int(descriptor), SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
#endif
    }
    m_socket->abort();
    finish();
}

// Several signals can lead here for one exchange, and only the first call counts. Nothing is
// deleted, since the caller may be one of this object's own handlers.
void BoxConnection::finish() {
    if (m_finished)
        return;
    m_finished = true;
    m_requestTimer.stop();
    m_dripTimer.stop();
    emit finished();
}
