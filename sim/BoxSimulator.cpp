/*
 * Accepts TCP connections one after another and answers each request from services or a virtual
 * camera, bending the reply as the planned faults demand. serveNext() wraps a waiting socket in a
 * BoxConnection, which calls back into respond(); compose() turns reply and faults into a
 * ReplyPlan, and exchangeEnded() moves on to the next client. Outages run beside this on timers:
 * beginOutage(), goAway() and comeBack() close the port and open it again. m_mutex guards the
 * box's state, while the server, connection and outage counter stay on the simulator's thread.
 */
#include "sim/BoxSimulator.h"

#include "sim/BoxConnection.h"
#include "sim/CaptureControl.h"
#include "sim/FirmwareControl.h"
#include "wire/WireFormat.h"

#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

const QByteArray kDefaultErrorText = QByteArrayLiteral("Camera is busy");

// An empty or non-numeric argument gives the fallback, so each caller sets its own default.
int countArgument(const FaultPlan::Fault& fault, int fallback) {
    bool ok = false;
    const int value = fault.argument.toInt(&ok);
    return ok ? value : fallback;
}

SimReply replacedReply(const FaultPlan::Fault& fault) {
    switch (fault.kind) {
    case FaultPlan::Kind::Error:
        return {QByteArrayLiteral("2002"),
                fault.argument.isEmpty() ? kDefaultErrorText : fault.argument.toUtf8(),
                {}};
    case FaultPlan::Kind::Unknown:
        return SimReply::unknownError();
    default:
        return SimReply::unsupported();
    }
}

} // namespace

BoxSimulator::BoxSimulator(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this)) {
    // Connections beyond the one being served stay queued by the system.
    m_server->setMaxPendingConnections(1);
    connect(m_server, &QTcpServer::newConnection, this, &BoxSimulator::serveNext);
    // respond() asks the services in this order and the first to answer wins. They are in place
    // before setPersonality(), which resets each of them with the new camera.
    m_services.push_back(makeCardService());
    m_services.push_back(makeLiveViewService());
    m_services.push_back(makeBoxService());
    setPersonality(Personality::defaultName());
}

BoxSimulator::~BoxSimulator() = default;

bool BoxSimulator::listen(const QHostAddress& address, quint16 port) {
    if (!m_server->listen(address, port))
        return false;
    m_address = address;
    // Asking the server gives the real port when 0 was passed; goAway() needs it to listen there
    // again.
    m_port = m_server->serverPort();
    return true;
}

void BoxSimulator::close() {
    // Makes the timers of an outage under way stand down, so that none reopens the port.
    ++m_outage;
    m_portHold.release();
    m_server->close();
    m_port = 0;
    m_reach = Reach::Up;
}

void BoxSimulator::restartBox(int awayMs) {
    QMetaObject::invokeMethod(
        this, [this, awayMs] { beginOutage(FaultPlan::Kind::Restart, 0, awayMs); },
        Qt::QueuedConnection);
}

void BoxSimulator::dropWifi(int silentMs, int awayMs) {
    QMetaObject::invokeMethod(
        this,
        [this, silentMs, awayMs] { beginOutage(FaultPlan::Kind::WifiDrop, silentMs, awayMs); },
        Qt::QueuedConnection);
}

// Port 0 means the box is not listening, so there is nothing to take away. The outage number is
// compared again when a timer fires: if a restart came during the silence, the count has moved on
// and the older outage stops.
void BoxSimulator::beginOutage(FaultPlan::Kind kind, int silentMs, int awayMs) {
    if (m_port.load() == 0)
        return;
    const int outage = ++m_outage;
    if (kind == FaultPlan::Kind::Restart) {
        goAway(true, awayMs);
        return;
    }
    m_reach = Reach::Silent;
    emit reachChanged(Reach::Silent);
    QTimer::singleShot(silentMs, this, [this, outage, awayMs] {
        if (outage == m_outage)
            goAway(false, awayMs);
    });
}

void BoxSimulator::goAway(bool restart, int awayMs) {
    const int outage = m_outage;
    // m_port keeps its value while the box is away, so serverPort() stays the same and a further
    // outage can still begin.
    const quint16 port = m_port.load();
    // Power gone: the exchange under way breaks. A Wi-Fi drop leaves it to
    // the client's own time-out.
    if (restart && m_connection)
        m_connection->resetNow();
    m_server->close();
    m_portHold.hold(m_address, port);
    m_reach = Reach::Away;
    emit reachChanged(Reach::Away);
    QTimer::singleShot(awayMs, this, [this, outage, port, restart] {
        if (outage != m_outage)
            return;
        m_portHold.release();
        if (!m_server->listen(m_address, port)) {
            // Taken meanwhile: the box stays away.
            m_port = 0;
            return;
        }
        comeBack(restart);
    });
}

// After a Wi-Fi drop the event flag and the services stay as they were. The lock ends before the
// signal, since a directly connected slot may call members that take the same non-recursive mutex.
void BoxSimulator::comeBack(bool restart) {
    if (restart) {
        QMutexLocker lock(&m_mutex);
        m_eventFlag = false;
        const SimContext context = serviceContext();
        for (const auto& service : m_services)
            service->restarted(context);
    }
    m_reach = Reach::Up;
    emit reachChanged(Reach::Up);
}

void BoxSimulator::setAutoShoot(qint64 intervalMs) {
    QMutexLocker lock(&m_mutex);
    for (const auto& service : m_services)
        if (auto* control = dynamic_cast<CaptureControl*>(service.get()))
            control->setAutoShoot(intervalMs, m_clock.nowMs());
}

QString BoxSimulator::errorString() const {
    return m_server->errorString();
}

// An unknown name returns before anything is touched. The old camera is destroyed here, so
// pointers from camera() end with it, and the services are reset only once the new one exists,
// because their context points at it.
bool BoxSimulator::setPersonality(const QString& name) {
    const std::optional<Personality> personality = Personality::byName(name);
    if (!personality)
        return false;
    QMutexLocker lock(&m_mutex);
    m_personality = name;
    m_camera = VirtualCamera::create(*personality, m_seed);
    const SimContext context = serviceContext();
    for (const auto& service : m_services)
        service->reset(context);
    return true;
}

SimContext BoxSimulator::serviceContext() const {
    return SimContext{m_camera.get(), m_clock, m_seed};
}

QString BoxSimulator::personality() const {
    QMutexLocker lock(&m_mutex);
    return m_personality;
}

const VirtualCamera* BoxSimulator::camera() const {
    QMutexLocker lock(&m_mutex);
    return m_camera.get();
}

void BoxSimulator::setCameraHeld(int orientation) {
    QMutexLocker lock(&m_mutex);
    if (m_camera)
        m_camera->setHeld(orientation);
}

void BoxSimulator::setSeed(quint32 seed) {
    QString name;
    {
        // The lock must end before setPersonality(), which takes the same mutex and would
        // otherwise wait forever.
        QMutexLocker lock(&m_mutex);
        m_seed = seed;
        name = m_personality;
    }
    setPersonality(name);
}

void BoxSimulator::setEventFlag(bool waiting) {
    QMutexLocker lock(&m_mutex);
    m_eventFlag = waiting;
}

bool BoxSimulator::eventFlag() const {
    QMutexLocker lock(&m_mutex);
    return m_eventFlag;
}

void BoxSimulator::addFault(const QString& code, const FaultPlan::Fault& fault) {
    QMutexLocker lock(&m_mutex);
    m_faults.add(code, fault);
}

bool BoxSimulator::addFault(QStringView spec, bool once, QString* error) {
    const std::optional<FaultPlan::Spec> parsed = FaultPlan::parse(spec, once, error);
    if (!parsed)
        return false;
    addFault(parsed->code, parsed->fault);
    return true;
}

void BoxSimulator::clearFaults() {
    QMutexLocker lock(&m_mutex);
    m_faults.clear();
}

QList<BoxSimulator::Request> BoxSimulator::requestLog() const {
    QMutexLocker lock(&m_mutex);
    return m_log;
}

void BoxSimulator::clearRequestLog() {
    QMutexLocker lock(&m_mutex);
    m_log.clear();
}

void BoxSimulator::setRawReply(const QString& code, const QByteArray& bytes) {
    QMutexLocker lock(&m_mutex);
    m_rawReplies.insert(code, bytes);
}

bool BoxSimulator::resetTo(const QString& personality) {
    // Comes first, so that an unknown name leaves faults, log and raw replies alone. Each step
    // locks by itself, so the whole reset belongs between exchanges.
    if (!setPersonality(personality))
        return false;
    clearFaults();
    clearRawReplies();
    clearRequestLog();
    setEventFlag(false);
    setAutoShoot(0);
    return true;
}

void BoxSimulator::clearRawReplies() {
    QMutexLocker lock(&m_mutex);
    m_rawReplies.clear();
}

// Called by the connection, on the simulator's thread, once a request is whole. A silent box drops
// it unlogged. A raw reply is logged but takes no fault; otherwise the faults are taken, an outage
// skips the handling, and the reply goes through compose(). The signal is emitted without the
// lock, so that slots may call back in.
ReplyPlan BoxSimulator::respond(const QByteArray& headerField, const QByteArray& content) {
    const QString code = WireFormat::parseRequestHeader(headerField).code;
    ReplyPlan plan;
    if (m_reach.load() == Reach::Silent) {
        // Lost on the way: the box never sees it.
        plan.ending = ReplyPlan::Ending::Silence;
        return plan;
    }
    std::optional<FaultPlan::Fault> outage;
    {
        QMutexLocker lock(&m_mutex);
        m_log.append({headerField, content});
        if (const auto raw = m_rawReplies.constFind(code); raw != m_rawReplies.cend()) {
            plan.bytes = *raw;
            lock.unlock();
            emit requestReceived(headerField, content);
            return plan;
        }
        const SimContext context = serviceContext();
        for (const auto& service : m_services)
            service->advance(context);
        const FaultPlan::Active faults = m_faults.take(code);
        outage = faults.outage;
        if (outage) {
            // The box dies, or the link goes, with the request unanswered.
            plan.ending = outage->kind == FaultPlan::Kind::Restart ? ReplyPlan::Ending::Reset
                                                                   : ReplyPlan::Ending::Silence;
        } else {
            std::optional<SimReply> served;
            bool isNumber = false;
            const int number = code.toInt(&isNumber);
            // The first service to return a reply ends the search. A code that is not a number
            // skips the services and goes to the camera.
            for (const auto& service : m_services) {
                if (isNumber && (served = service->handle(number, content, context)))
                    break;
            }
            // Without a camera the box knows no camera command.
            SimReply reply = served     ? *served
                             : m_camera ? m_camera->handle(code, content)
                                        : SimReply::unsupported();
            bool eventPending = false;
            for (const auto& service : m_services)
                eventPending = eventPending || service->eventPending(context);
            // The command has been handled by now, so an error fault changes what the client is
            // told, not what was done.
            if (faults.reply)
                reply = replacedReply(*faults.reply);
            plan = compose(reply, m_eventFlag || faults.event || eventPending, faults);
            plan.held = faults.hold;
            plan.pauseAfterBody = faults.pauseAfter;
        }
    }
    // Counted before the signal, so that whoever sees the request finds its held reply counted
    // too.
    if (plan.held || plan.pauseAfterBody >= 0)
        ++m_held;
    emit requestReceived(headerField, content);
    if (outage) {
        const auto times = FaultPlan::outageTimes(*outage).value_or(FaultPlan::OutageTimes{});
        // Queued before this exchange's end is: the server is gone before a
        // waiting connection could be served. This exchange ends by its plan.
        QMetaObject::invokeMethod(
            this,
            [this, kind = outage->kind, times] { beginOutage(kind, times.silentMs, times.awayMs); },
            Qt::QueuedConnection);
    }
    return plan;
}

// The header announces the body plus the generated part at full size, so a client sees a cut as
// missing bytes. The generated part itself stays a description that the connection fills in while
// sending.
ReplyPlan BoxSimulator::compose(const SimReply& reply, bool event,
                                const FaultPlan::Active& faults) {
    using Kind = FaultPlan::Kind;
    const char pad = faults.blankPadding ? ' ' : '\0';
    const QByteArray eventText = event ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
    QByteArray body = reply.body;
    qint64 announced = body.size() + reply.generated.size;
    ReplyPlan plan;
    // Faults that cut the reply short drop the generated part, unless their
    // count reaches into it: then it is cut after that many body bytes.
    bool whole = true;
    // With an 8-byte body, 1000 generated bytes and a count of 108, the body stays whole and 100
    // generated bytes follow. A count of 8 or less, or none, sends no generated part.
    const auto cutGenerated = [&](const FaultPlan::Fault& fault) {
        bool given = false;
        const qint64 count = fault.argument.toLongLong(&given);
        if (given && count > body.size() && reply.generated.size > 0) {
            plan.generated = reply.generated;
            plan.generated.size = std::min(count - body.size(), reply.generated.size);
        }
    };
    if (faults.delivery) {
        const FaultPlan::Fault& fault = *faults.delivery;
        switch (fault.kind) {
        case Kind::Silence:
            plan.ending = ReplyPlan::Ending::Silence;
            return plan;
        case Kind::CloseBeforeHeader:
            plan.bytes = WireFormat::encodeReplyHeader(reply.code, QByteArray::number(announced),
                                                       eventText, pad)
                             .first(countArgument(fault, 0));
            return plan;
        // Without a count half the body goes out: 5 of 10 bytes, with 10 still announced, then the
        // reset.
        case Kind::ResetMidBody:
            whole = false;
            cutGenerated(fault);
            body.truncate(
                std::clamp<qsizetype>(countArgument(fault, int(body.size() / 2)), 0, body.size()));
            plan.ending = ReplyPlan::Ending::Reset;
            break;
        // A count of 10 on a plain 10-byte body cuts nothing, so the announced size becomes 11 and
        // the client still misses a byte.
        case Kind::ShortBody:
            whole = false;
            cutGenerated(fault);
            body.truncate(
                std::clamp<qsizetype>(countArgument(fault, int(body.size() / 2)), 0, body.size()));
            // The announced size always exceeds what is sent.
            announced = std::max<qint64>(announced, body.size() + plan.generated.size + 1);
            break;
        case Kind::Drip:
            plan.dripDelayMs = countArgument(fault, 10);
            break;
        case Kind::Flood: {
            // The header announces the plain body; the filler is extra.
            bool ok = false;
            const qint64 count = fault.argument.toLongLong(&ok);
            // No readable count means -1, which the connection floods without end.
            plan.floodBytes = ok ? count : -1;
            break;
        }
        default:
            break;
        }
    }
    plan.bytes =
        WireFormat::encodeReplyHeader(reply.code, QByteArray::number(announced), eventText, pad) +
        body;
    if (whole)
        plan.generated = reply.generated;
    return plan;
}

// Called for a new connection and again after each exchange. A client that arrived while another
// was served gets no second newConnection signal, so exchangeEnded() has to pick it up.
void BoxSimulator::serveNext() {
    if (m_connection || !m_server->hasPendingConnections())
        return;
    QTcpSocket* socket = m_server->nextPendingConnection();
    m_connection = new BoxConnection(
        socket,
        [this](const QByteArray& header, const QByteArray& content) {
            return respond(header, content);
        },
        this);
    // finished() can come from inside start() or a socket handler; queued, exchangeEnded() has the
    // connection deleted only after that code has returned.
    connect(m_connection, &BoxConnection::finished, this, &BoxSimulator::exchangeEnded,
            Qt::QueuedConnection);
    m_connection->start();
}

// Queued, so that a call made from a requestReceived slot runs after the connection has been given
// its plan.
void BoxSimulator::releaseHeld() {
    // The connection belongs to the simulator's thread.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_held = 0;
            if (m_connection)
                m_connection->release();
        },
        Qt::QueuedConnection);
}

void BoxSimulator::exchangeEnded() {
    // A held reply whose client left is no longer held.
    m_held = 0;
    if (m_connection) {
        m_connection->deleteLater();
        m_connection = nullptr;
    }
    serveNext();
}

void BoxSimulator::setFirmware(const FirmwareSettings& settings) {
    QMutexLocker lock(&m_mutex);
    for (const auto& service : m_services)
        if (auto* control = dynamic_cast<FirmwareControl*>(service.get()))
            control->setFirmware(settings);
}

// The first service with firmware control answers; without one the settings are
// default-constructed. setFirmware() reaches every such service.
FirmwareSettings BoxSimulator::firmware() const {
    QMutexLocker lock(&m_mutex);
    for (const auto& service : m_services)
        if (const auto* control = dynamic_cast<const FirmwareControl*>(service.get()))
            return control->firmware();
    return {};
}
