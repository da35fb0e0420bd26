#pragma once

#include "sim/Personality.h"
#include "sim/PropertyStore.h"
#include "sim/SimReply.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>

// The camera behind the box: its identity and its property state, and the
// answers to the camera commands (detection, summary, property get and set,
// zoom position, shooting-mode query). Brand subclasses fill the property
// lists and supply the body's own couplings.
class VirtualCamera {
public:
    // Request codes served here.
    static constexpr int kDetect = 1001;
    static constexpr int kSummary = 1002;
    static constexpr int kGetProperty = 1003;
    static constexpr int kSetProperty = 1004;
    static constexpr int kZoomPosition = 1020;
    static constexpr int kShootingMode = 1040;

    // Nothing for a personality without camera.
    static std::unique_ptr<VirtualCamera> create(const Personality& personality, quint32 seed);

    virtual ~VirtualCamera() = default;

    const Personality& personality() const { return m_personality; }
    const PropertyStore& properties() const { return m_store; }

    SimReply handle(QStringView code, const QByteArray& content);

    QByteArray detectionBody() const;
    QByteArray summaryBody() const;
    QByteArray shootingModeBody(QStringView content) const;
    QString zoomPosition() const { return m_zoomPosition; }

    // Live view: autofocus moves the lens straight to the sharp position.
    void setFocusPosition(int position);

    // How the body is held, as the EXIF orientation its pictures are tagged
    // with (1 level, 6 and 8 upright); their pixels and the live-view frames
    // stay as the sensor sees either way.
    void setHeld(int orientation) { m_held = orientation; }
    int held() const { return m_held; }

protected:
    VirtualCamera(const Personality& personality, quint32 seed);

    PropertyStore& store() { return m_store; }

    // Wire name of the property behind a generic key of the detection and
    // mode replies ("expprogram", "aperture", "drivemode", ...); empty when
    // the body has none.
    virtual QString wireName(QStringView key) const = 0;
    // The body's reaction to a set that succeeded.
    virtual void propertyChanged(const QString& name) = 0;
    // What joins x and y in the brand's zoom position text.
    virtual QChar zoomPositionSeparator() const = 0;
    virtual QString vendorExtension() const = 0;

    // Moves the lens by `delta` focus steps, within the focus range.
    void driveFocus(int delta);

    // Properties both brands have alike.
    void addCommonProperties();

private:
    SimReply getProperty(const QString& name) const;
    SimReply setProperty(const QString& content);
    SimReply setZoomPosition(const QString& content);

    Personality m_personality;
    PropertyStore m_store;
    QString m_serial;
    QString m_zoomPosition;
    std::atomic<int> m_held = 1; // set by the box's owner, read by its services
};
