/*
 * Turns shutter actions into files on the card, dated by the clock value the caller passes in. No
 * timer runs here: catchUp() makes the releases that have fallen due, each at its own due time and
 * not at the time of the call. Both it and direct releases go through release(); a bulb exposure
 * builds its own shot when it ends.
 */
#include "sim/CardCapture.h"

#include "sim/CardShot.h"
#include "sim/CardStore.h"
#include "sim/VirtualCamera.h"

#include <cmath>

namespace {

qint64 exposureMs(const CardShot& shot) {
    return qint64(std::llround(shot.exposureSeconds() * 1000.0));
}

} // namespace

QStringList CardCapture::release(CardStore& card, const VirtualCamera& camera, qint64 nowMs) {
    const CardShot shot = CardShot::fromCamera(camera, nowMs - m_originMs);
    // A 1/125 s release at 10000 becomes visible at 10000 + 8 + 300 = 10308.
    return card.addShot(shot, nowMs + exposureMs(shot) + kProcessingMs);
}

void CardCapture::startBurst(CardStore& card, const VirtualCamera& camera, qint64 nowMs) {
    if (m_burst)
        return;
    const SimProperty* count = camera.properties().find(QStringLiteral("burstnumber"));
    Burst burst;
    burst.startMs = nowMs;
    burst.limit = count ? std::max(1, count->current()) : 1;
    m_burst = burst;
    catchUp(card, camera, nowMs);
}

void CardCapture::stopBurst(CardStore& card, const VirtualCamera& camera, qint64 nowMs) {
    // Frames already due are made before the burst is dropped, or they would be lost.
    catchUp(card, camera, nowMs);
    m_burst.reset();
}

void CardCapture::setAutoShoot(qint64 intervalMs, qint64 startMs) {
    if (intervalMs <= 0) {
        m_autoShoot.reset();
        return;
    }
    m_autoShoot = AutoShoot{intervalMs, startMs + intervalMs};
}

void CardCapture::catchUp(CardStore& card, const VirtualCamera& camera, qint64 nowMs) {
    if (m_autoShoot) {
        for (; m_autoShoot->nextMs <= nowMs; m_autoShoot->nextMs += m_autoShoot->intervalMs)
            release(card, camera, m_autoShoot->nextMs);
    }
    if (!m_burst)
        return;
    while (m_burst->made < m_burst->limit) {
        // A burst started at 1000 has frames at 1000, 1200 and 1400; a call at 1250 makes the
        // first two.
        const qint64 frameMs = m_burst->startMs + m_burst->made * kBurstIntervalMs;
        if (frameMs > nowMs)
            break;
        release(card, camera, frameMs);
        ++m_burst->made;
    }
}

bool CardCapture::stopBulb(CardStore& card, const VirtualCamera& camera, qint64 nowMs) {
    if (!m_bulbStart)
        return false;
    CardShot shot = CardShot::fromCamera(camera, *m_bulbStart - m_originMs);
    shot.setExposureMs(nowMs - *m_bulbStart);
    m_bulbStart.reset();
    card.addShot(shot, nowMs + kProcessingMs);
    return true;
}
