#pragma once

#include "sim/GeneratedBytes.h"

#include <QByteArray>
#include <QString>

// What the box answers to one request, before any fault is applied.
struct SimReply {
    QByteArray code;
    QByteArray body;
    GeneratedBytes generated; // sent after the body, made as it is written

    static SimReply ok(const QByteArray& body = QByteArrayLiteral("OK")) {
        return {QByteArrayLiteral("2001"), body, {}};
    }
    static SimReply error(const QString& message) {
        return {QByteArrayLiteral("2002"), message.toUtf8(), {}};
    }
    static SimReply unsupported() { return {QByteArrayLiteral("2003"), {}, {}}; }
    static SimReply unknownError() { return {QByteArrayLiteral("2004"), {}, {}}; }
};
