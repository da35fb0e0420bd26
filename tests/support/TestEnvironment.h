#pragma once

#include "TestSandbox.h"
#include "sim/BoxSimulator.h"
#include "sim/BoxSimulatorHost.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A simulated box on its own thread, with the preferences pointing at it.
class SimulatedBox {
public:
    bool start(const QString& personality = QStringLiteral("canon"));
    // Back to a fresh box of that personality, without faults or log.
    void reset(const QString& personality = QStringLiteral("canon"));
    BoxSimulator* box() const { return m_host.simulator(); }
    quint16 port() const { return m_host.port(); }
    QString address() const;
    // "code" or "code:content" per request the box received, in arrival order.
    QStringList loggedRequests() const;
    // Those of them that are one of `requests` ("1030", "1004:aperture=7").
    QStringList loggedRequestsAmong(const QStringList& requests) const;
    // Those of them that start with `prefix` ("101": the time-lapse codes),
    // from the `from`-th request on.
    QStringList loggedRequestsStartingWith(const QString& prefix, qsizetype from = 0) const;
    // Those of them whose code is one of `codes` ("1004", "1006"), or that
    // start with one of `prefixes` ("1004:manualfocusdrive").
    QStringList loggedRequestsWithCodes(const QStringList& codes,
                                        const QStringList& prefixes = {}) const;
    // Those of them from the `from`-th on whose code is none of `codes`.
    QStringList loggedRequestsWithout(const QStringList& codes, qsizetype from = 0) const;
    // Just the codes of them, of those among `codes` (all when empty).
    QStringList loggedCodes(const QStringList& codes = {}) const;
    // The contents of those of them with this code ("" for none).
    QStringList loggedContentsOf(const QString& code) const;
    // The box answers `code` with error 2002 and `message`, and does nothing.
    void refuse(const QString& code, const QByteArray& message);
    // The card holds files the event fetch has not reported yet.
    bool filesWaiting() const;
    // Takes every file of the card's next release off it as the release is
    // answered: the box accepted the shot, but no picture reaches the card.
    void dropFilesOfRelease(int release);

private:
    BoxSimulatorHost m_host;
    QMetaObject::Connection m_dropping;
};

// `entries` with each run of one entry counted once: runs of `entry` only,
// or of any entry when none is named.
QStringList withoutRepeats(const QStringList& entries, const QString& entry = {});
