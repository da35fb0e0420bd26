#pragma once

#include "sim/VirtualCamera.h"

// A Canon EOS body: Canon value spellings, shutter speeds from "bulb" to the
// fastest, the Bulb program forcing the shutter to "bulb", and the manual
// focus drive in three steps each way.
class CanonCamera : public VirtualCamera {
public:
    CanonCamera(const Personality& personality, quint32 seed);

    static QStringList shutterSpeeds();

protected:
    QString wireName(QStringView key) const override;
    void propertyChanged(const QString& name) override;
    // Canon spells the zoom point "x,y".
    QChar zoomPositionSeparator() const override { return QChar(u','); }
    QString vendorExtension() const override { return QStringLiteral("0xb (1.0)"); }

private:
    int m_shutterBeforeBulb = -1;
};
