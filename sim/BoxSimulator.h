#pragma once

#include "sim/FaultPlan.h"
#include "sim/FirmwareSettings.h"
#include "sim/PortHold.h"
#include "sim/ReplyPlan.h"
#include "sim/SimClock.h"
#include "sim/SimReply.h"
#include "sim/SimService.h"
#include "sim/VirtualCamera.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class BoxConnection;
class QTcpServer;

// The ZUNO box on a TCP port: one exchange per connection, one connection at
// a time (later connections wait in the accept queue), the camera of the
// chosen personality behind it and faults on demand.
//
// listen() and close() belong to the thread the simulator lives in; every
// other member may be called from any thread.
class BoxSimulator : public QObject {
    Q_OBJECT
public:
    // One request as it arrived: the 20-byte header field and the content.
    struct Request {
        QByteArray header;
        QByteArray content;
    };

    explicit BoxSimulator(QObject* parent = nullptr);
    ~BoxSimulator() override;

    // Port 0 picks a free port.
    bool listen(const QHostAddress& address, quint16 port);
    void close();
    quint16 serverPort() const { return m_port.load(); }
    QString errorString() const;

    // Replaces the camera (and with it every property's state). False for an
    // unknown name.
    bool setPersonality(const QString& name);
    QString personality() const;
    // The camera now in the box (which names its card); replaced by
    // setPersonality, setSeed and resetTo.
    const VirtualCamera* camera() const;
    // How the camera is held for its next shots (VirtualCamera::setHeld).
    void setCameraHeld(int orientation);
    // Seeds what the camera makes up (its serial number); resets the camera.
    void setSeed(quint32 seed);

    // Marks new files waiting on the card: every reply's event flag is "1".
    void setEventFlag(bool waiting);
    bool eventFlag() const;

    void addFault(const QString& code, const FaultPlan::Fault& fault);
    // "CODE=KIND[:ARG]"; false with a message for a malformed text.
    bool addFault(QStringView spec, bool once, QString* error = nullptr);
    void clearFaults();
    // Sends the replies held back by a hold fault (at most the one of the
    // exchange under way); a reply held later waits for the next call.
    void releaseHeld();
    // The replies held back now, for a test to wait on.
    int heldReplies() const { return m_held.load(); }

    // Answers a code with exactly these bytes (reply header field and body)
    // and a clean close, in place of the camera; for checking how a client
    // reads replies that no camera would make up.
    void setRawReply(const QString& code, const QByteArray& bytes);
    void clearRawReplies();

    // A fresh box of that personality: new camera, no faults, no raw
    // replies, an empty request log and the event flag down. Tests call it
    // between cases. False for an unknown name.
    bool resetTo(const QString& personality);

    // The box's own clock: real time, or manual for tests (SimClock).
    SimClock& clock() { return m_clock; }

    QList<Request> requestLog() const;
    void clearRequestLog();

    // Whether the box can be reached: up, silent (connections are taken but
    // nothing is answered or even read into the log), or away (the port
    // refuses).
    enum class Reach { Up, Silent, Away };
    Q_ENUM(Reach)
    Reach reach() const { return m_reach.load(); }
    // The box loses power: the exchange under way is reset, the port refuses
    // for awayMs of real time, then the box listens again on the same port.
    // The camera went on meanwhile; the new box reports none of the files
    // on the card when it starts. Also a fault: CODE=restart[:MS].
    void restartBox(int awayMs);
    // The Wi-Fi goes: silence for silentMs, then the port refuses for awayMs,
    // then the same box is back, its event record as it was. Also a fault:
    // CODE=wifi-drop[:SILENT_MS,AWAY_MS].
    void dropWifi(int silentMs, int awayMs);
    // The camera shoots on its own every intervalMs of the box clock, from
    // now on, as a photographer pressing the body's shutter; 0 stops it.
    void setAutoShoot(qint64 intervalMs);

signals:
    // The box went silent, away, or came back (on the simulator's thread).
    void reachChanged(BoxSimulator::Reach reach);
    // A whole request arrived (emitted on the simulator's thread).
    void requestReceived(const QByteArray& header, const QByteArray& content);

private:
    // The reply to one request with the faults applied.
    ReplyPlan respond(const QByteArray& headerField, const QByteArray& content);
    void serveNext();
    SimContext serviceContext() const; // with m_mutex held
    void exchangeEnded();
    // On the simulator's thread.
    void beginOutage(FaultPlan::Kind kind, int silentMs, int awayMs);
    void goAway(bool restart, int awayMs);
    void comeBack(bool restart);
    static ReplyPlan compose(const SimReply& reply, bool event, const FaultPlan::Active& faults);

    QTcpServer* m_server;
    BoxConnection* m_connection = nullptr;
    std::atomic<quint16> m_port{0};
    std::atomic<int> m_held{0};
    std::atomic<Reach> m_reach{Reach::Up};
    QHostAddress m_address;
    PortHold m_portHold;
    // Outages begun later make an earlier one's timers stand down.
    int m_outage = 0;

    mutable QMutex m_mutex; // guards everything below
    QString m_personality;
    quint32 m_seed = 11000;
    std::unique_ptr<VirtualCamera> m_camera;
    bool m_eventFlag = false;
    FaultPlan m_faults;
    QList<Request> m_log;
    QHash<QString, QByteArray> m_rawReplies;
    SimClock m_clock;
    SimServiceList m_services;

public:
    // The box's own firmware: the version and device version it reports
    // (until the next personality change, which starts a fresh box).
    void setFirmware(const FirmwareSettings& settings);
    FirmwareSettings firmware() const;
};
