#pragma once

#include <QStringList>
#include <optional>

class CardStore;
class VirtualCamera;

// The shutter: single releases, continuous shooting and bulb exposures, each
// putting its files on the card when the box clock says the camera has
// written them. Lazy: catchUp() brings a running burst up to the clock.
class CardCapture {
public:
    // From the end of the exposure until the file is on the card.
    static constexpr qint64 kProcessingMs = 300;
    // Continuous shooting: one frame per this many milliseconds.
    static constexpr qint64 kBurstIntervalMs = 200;

    QStringList release(CardStore& card, const VirtualCamera& camera, qint64 nowMs);

    void startBurst(CardStore& card, const VirtualCamera& camera, qint64 nowMs);
    void stopBurst(CardStore& card, const VirtualCamera& camera, qint64 nowMs);
    bool burstRunning() const { return m_burst.has_value(); }

    void startBulb(qint64 nowMs) { m_bulbStart = nowMs; }
    // False when no bulb exposure was started.
    bool stopBulb(CardStore& card, const VirtualCamera& camera, qint64 nowMs);

    // Releases every intervalMs from startMs on, made lazily like a burst's
    // frames; 0 stops them.
    void setAutoShoot(qint64 intervalMs, qint64 startMs);
    bool autoShooting() const { return m_autoShoot.has_value(); }

    void catchUp(CardStore& card, const VirtualCamera& camera, qint64 nowMs);
    // The camera's clock starts with the card (the box's power-on): pictures
    // are dated by the box clock's time since then.
    void reset(qint64 originMs = 0) {
        const auto autoShoot = m_autoShoot;
        *this = CardCapture();
        m_originMs = originMs;
        // The photographer's habit outlives the card.
        m_autoShoot = autoShoot;
    }

private:
    struct Burst {
        qint64 startMs = 0;
        int made = 0;
        int limit = 1;
    };
    std::optional<Burst> m_burst;
    struct AutoShoot {
        qint64 intervalMs = 0;
        qint64 nextMs = 0;
    };
    std::optional<AutoShoot> m_autoShoot;
    std::optional<qint64> m_bulbStart;
    qint64 m_originMs = 0;
};
