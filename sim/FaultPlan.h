#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// Misbehaviour the box shows on demand, per request code ("*" matches every
// code). Faults fall into groups that combine: a replaced reply, header flags
// (blank padding, event flag), one way of delivering the bytes, and a hold. A new
// fault replaces the earlier one of its group for the same code; a code's own
// fault wins over a "*" fault of the same group.
class FaultPlan {
public:
    enum class Kind {
        Error,             // reply 2002, body = argument (a message text)
        Unsupported,       // reply 2003
        Unknown,           // reply 2004
        Silence,           // read the request, never answer, never close
        CloseBeforeHeader, // send the first N (< 20) header bytes, then close
        ResetMidBody,      // header + N body bytes (a generated file's too), then a TCP reset
        BlankPadding,      // pad the reply header with blanks, not zero bytes
        Drip,              // every byte written separately, N ms apart
        ShortBody,         // announce the full size, send N body bytes (as above), close
        Flood,             // after the body N more bytes (none given: endless), close
        Event,             // event flag "1" on the reply
        Hold,              // the reply waits until the simulator's releaseHeld()
        Restart,           // the box goes away and starts again (argument: ms away)
        WifiDrop,          // silence, then a refusing port, then back (SILENT_MS,AWAY_MS)
        Pause,             // header + N body bytes, the rest once releaseHeld() is called
    };

    struct Fault {
        Kind kind = Kind::Error;
        QString argument; // empty: the kind's default
        bool once = false;
    };

    // The faults that apply to one request.
    struct Active {
        std::optional<Fault> reply;
        std::optional<Fault> delivery;
        bool blankPadding = false;
        bool event = false;
        bool hold = false;
        std::optional<Fault> outage;
        qint64 pauseAfter = -1; // Pause: the body bytes sent before it waits
    };

    // "CODE=KIND[:ARG]" as given on the command line.
    struct Spec {
        QString code;
        Fault fault;
    };
    static std::optional<Spec> parse(QStringView text, bool once, QString* error = nullptr);

    static QString kindName(Kind kind);
    static std::optional<Kind> kindFromName(QStringView name);

    // An outage's two times: how long nothing is answered, then how long the
    // port refuses. Restart: no silence, 3000 ms away by default; WifiDrop:
    // 2000 ms silent and 3000 ms away by default.
    struct OutageTimes {
        int silentMs = 0;
        int awayMs = 3000;
    };
    static std::optional<OutageTimes> outageTimes(const Fault& fault);

    void add(const QString& code, const Fault& fault);
    void clear();
    bool isEmpty() const { return m_faults.isEmpty(); }

    // The faults for this request; faults set "once" are used up.
    Active take(const QString& code);

private:
    enum class Group { Reply, Delivery, Padding, Event, Hold, Outage };
    static Group groupOf(Kind kind);
    std::optional<Fault> takeGroup(const QString& code, Group group);

    QHash<QString, QList<Fault>> m_faults;
};
