#pragma once

#include <QString>
#include <optional>

// Where the box listens: the stored address, optionally ending in ":PORT"
// (our extension, so a simulator can run on any port). IPv6 literals need
// brackets when a port is given ("[::1]:11000").
struct BoxEndpoint {
    QString host;
    quint16 port = 11000;

    // nullopt when the text names no usable host or port.
    static std::optional<BoxEndpoint> parse(const QString& address);
};
