#pragma once

#include "sim/GeneratedBytes.h"

#include <QByteArray>

// The bytes the box sends for one request and how the exchange ends.
struct ReplyPlan {
    enum class Ending {
        Close,   // clean close once everything is written
        Reset,   // TCP reset once everything is written
        Silence, // send nothing, keep the connection until the client leaves
    };

    QByteArray bytes;
    // Sent after `bytes`, a chunk at a time as the client takes them.
    GeneratedBytes generated;
    Ending ending = Ending::Close;
    int dripDelayMs = -1; // >= 0: one byte per timer tick, this many ms apart
    // Filler bytes sent after `bytes`, as fast as the client takes them;
    // -1 sends them until the client leaves.
    qint64 floodBytes = 0;
    // Nothing is sent until the exchange is released (BoxConnection::release).
    bool held = false;
    // >= 0: after this many body bytes nothing more is sent until the
    // exchange is released.
    qint64 pauseAfterBody = -1;
};
