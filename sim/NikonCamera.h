#pragma once

#include "sim/VirtualCamera.h"

// A Nikon body: shutter speeds as fractions with a trailing "s" (bulb, x250
// and time as 65535/65535, 65535/65534 and 65535/65533), exposure
// compensation in four decimals, ISO as two properties (the automatic-ISO
// switch and the value), and a signed manual focus drive.
class NikonCamera : public VirtualCamera {
public:
    NikonCamera(const Personality& personality, quint32 seed);

    static QStringList shutterSpeeds();
    static QStringList exposureCompensations();

protected:
    QString wireName(QStringView key) const override;
    void propertyChanged(const QString& name) override;
    // Nikon spells the zoom point "XxY".
    QChar zoomPositionSeparator() const override { return QChar(u'x'); }
    QString vendorExtension() const override { return QStringLiteral("0xa (1.0)"); }
};
