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

    void catchUp(CardStore& card, const VirtualCamera& camera, qint64 nowMs);
    // The camera's clock starts with the card (the box's power-on): pictures
    // are dated by the box clock's time since then.
    void reset(qint64 originMs = 0) {
        *this = CardCapture();
        m_originMs = originMs;
    }

private:
    struct Burst {
        qint64 startMs = 0;
        int made = 0;
        int limit = 1;
    };
    std::optional<Burst> m_burst;
    std::optional<qint64> m_bulbStart;
    qint64 m_originMs = 0;
};
