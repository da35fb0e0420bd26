/*
 * Splits a stored address into host and port by its brackets and colons, starting from the default
 * port. Only the port is checked; the host text is passed on without a test that it is a valid
 * name or literal.
 */
#include "link/runner/BoxEndpoint.h"

#include "wire/WireFormat.h"

static std::optional<quint16> parsePort(const QString& text) {
    bool ok = false;
    const uint port = text.toUInt(&ok);
    // Port 0 and 70000 are both refused, which also keeps the cast to 16 bits lossless.
    if (!ok || port == 0 || port > 65535)
        return std::nullopt;
    return quint16(port);
}

std::optional<BoxEndpoint> BoxEndpoint::parse(const QString& address) {
    const QString text = address.trimmed();
    if (text.isEmpty())
        return std::nullopt;

    BoxEndpoint endpoint;
    endpoint.port = WireFormat::kDefaultPort;

    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        // Covers a missing bracket (-1) and an empty "[]" (1). For "[::1]:11000" it is 4, so the
        // host is "::1" and the rest ":11000".
        if (close < 2)
            return std::nullopt;
        endpoint.host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return std::nullopt;
            const auto port = parsePort(rest.mid(1));
            if (!port)
                return std::nullopt;
            endpoint.port = *port;
        }
        return endpoint;
    }

    // More than one colon: a bare IPv6 literal without a port.
    if (text.count(QLatin1Char(':')) > 1) {
        endpoint.host = text;
        return endpoint;
    }

    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        endpoint.host = text;
        return endpoint;
    }
    endpoint.host = text.left(colon);
    const auto port = parsePort(text.mid(colon + 1));
    // Refuses ":80" for its empty host and "box:" for its empty port.
    if (endpoint.host.isEmpty() || !port)
        return std::nullopt;
    endpoint.port = *port;
    return endpoint;
}
