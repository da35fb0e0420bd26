/*
 * Reads a camera's current settings as text and turns them into the numbers that a picture's EXIF
 * needs. fromCamera() gathers the values and leaves the parsing to parseShutterSpeed() and
 * leadingNumber(). A setting that is absent or has no usable number gets a fixed default, so a
 * shot can be made from any camera.
 */
#include "sim/CardShot.h"

#include "sim/VirtualCamera.h"

#include <QRegularExpression>
#include <cmath>

namespace {

QString firstPresent(const PropertyStore& store, const QString& a, const QString& b) {
    // With neither name present this gives b, whose value then reads as empty and leads to the
    // caller's default.
    return store.contains(a) ? a : b;
}

QString currentValue(const PropertyStore& store, const QString& name) {
    const SimProperty* property = store.find(name);
    return property ? property->currentValue() : QString();
}

// The leading number of a value such as "5.6", "f/8" or "+0.3".
double leadingNumber(const QString& text, double fallback) {
    // Not anchored, so the number may follow other text: "f/8" gives 8, while "Auto" has no digits
    // and gives the fallback.
    static const QRegularExpression number(QStringLiteral("[-+]?\\d+(\\.\\d+)?"));
    const auto match = number.match(text);
    if (!match.hasMatch())
        return fallback;
    return match.captured(0).toDouble();
}

} // namespace

QDateTime CardShot::clockDateTime(qint64 clockMs) {
    static const QDateTime epoch(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    return epoch.addMSecs(clockMs);
}

bool CardShot::parseShutterSpeed(const QString& text, qint64* numerator, qint64* denominator) {
    QString value = text.trimmed();
    // The patterns below match the whole text, so the unit must go first: "300/10s" becomes
    // 300/10, which is 30 seconds.
    if (value.endsWith(QLatin1Char('s')))
        value.chop(1);
    static const QRegularExpression fraction(QStringLiteral("^(\\d+)/(\\d+)$"));
    static const QRegularExpression seconds(QStringLiteral("^(\\d+)\"(\\d*)$"));
    if (const auto m = fraction.match(value); m.hasMatch()) {
        const qint64 n = m.captured(1).toLongLong();
        const qint64 d = m.captured(2).toLongLong();
        // 65535/... are Nikon's bulb, flash sync and time entries.
        if (n <= 0 || d <= 0 || n == 65535)
            return false;
        *numerator = n;
        *denominator = d;
        return true;
    }
    if (const auto m = seconds.match(value); m.hasMatch()) {
        // Counted in tenths: 0"5 gives 5/10 and 30" gives 300/10.
        const QString tenths = m.captured(2);
        *numerator = m.captured(1).toLongLong() * 10 + (tenths.isEmpty() ? 0 : tenths.toLongLong());
        *denominator = 10;
        return *numerator > 0;
    }
    return false;
}

void CardShot::setExposureMs(qint64 ms) {
    // At least one millisecond, so a bulb exposure stopped at once is 1/1000 and not zero.
    exposureNumerator = std::max<qint64>(ms, 1);
    exposureDenominator = 1000;
}

double CardShot::exposureSeconds() const {
    return exposureDenominator > 0 ? double(exposureNumerator) / double(exposureDenominator) : 0.0;
}

CardShot CardShot::fromCamera(const VirtualCamera& camera, qint64 clockMs) {
    const PropertyStore& store = camera.properties();
    CardShot shot;
    shot.make = camera.personality().manufacturer;
    shot.model = camera.personality().detectionModel;
    shot.dateTime = clockDateTime(clockMs);
    shot.orientation = camera.held();
    if (!parseShutterSpeed(currentValue(store, QStringLiteral("shutterspeed")),
                           &shot.exposureNumerator, &shot.exposureDenominator)) {
        // Both parts are set, because a refused text such as 0" has already written 0/10 into
        // them.
        shot.exposureNumerator = 1;
        shot.exposureDenominator = 1;
    }
    const QString aperture =
        firstPresent(store, QStringLiteral("aperture"), QStringLiteral("f-number"));
    shot.fNumber = leadingNumber(currentValue(store, aperture), 5.6);
    // "Auto" ISO: the camera chose its base sensitivity.
    shot.iso = int(leadingNumber(currentValue(store, QStringLiteral("iso")), 100));
    shot.exposureBias =
        leadingNumber(currentValue(store, QStringLiteral("exposurecompensation")), 0.0);
    const QString format = currentValue(store, firstPresent(store, QStringLiteral("imageformat"),
                                                            QStringLiteral("imagequality")))
                               .toUpper();
    shot.raw = format.contains(QLatin1String("RAW")) || format.contains(QLatin1String("NEF"));
    // Without RAW this is true whatever the text, even when empty, so a shot has at least one
    // file. "NEF+BASIC" gives both through the plus sign, "NEF" alone only RAW.
    shot.jpeg =
        !shot.raw || format.contains(QLatin1String("JPEG")) || format.contains(QLatin1Char('+'));
    return shot;
}
