/*
 * Fills a property store with a Nikon body's settings, taking the lists that differ between bodies
 * from the Personality and spelling out the rest here. After construction, wireName() translates
 * the general setting keys into the names used in that store, and propertyChanged() turns a write
 * to the manual focus drive into a lens movement. The names inserted by the constructor and those
 * returned by wireName() have to stay in step.
 */
#include "sim/NikonCamera.h"

namespace {

using Access = SimProperty::Access;

// One constant serves the insertion, the comparison in propertyChanged() and the lookup there, so
// the three cannot drift apart.
const QString kManualFocus = QStringLiteral("manualfocusdrive");

// Drive amounts per focus step.
constexpr int kDrivePerStep = 16;

} // namespace

QStringList NikonCamera::shutterSpeeds() {
    // Fastest first, as the camera lists them; seconds as tenths over 10.
    const char* const fractions[] = {
        "1/8000", "1/6400", "1/5000", "1/4000", "1/3200", "1/2500", "1/2000", "1/1600", "1/1250",
        "1/1000", "1/800", "1/640", "1/500", "1/400", "1/320", "1/250", "1/200", "1/160", "1/125",
        "1/100", "1/80", "1/60", "1/50", "1/40", "1/30", "1/25", "1/20", "1/15", "1/13", "1/10",
        "1/8", "1/6", "1/5", "1/4", "1/3", "10/25", "1/2", "10/16", "10/13", "10/10", "13/10",
        "16/10", "20/10", "25/10", "30/10", "40/10", "50/10", "60/10", "80/10", "100/10", "130/10",
        "150/10", "200/10", "250/10", "300/10",
        // bulb, flash sync x250, time ("--")
        "65535/65535", "65535/65534", "65535/65533"};
    QStringList speeds;
    // Every entry gets the suffix, the special ones included: bulb becomes "65535/65535s". The
    // constructor relies on this when it cuts one character off each.
    for (const char* fraction : fractions)
        speeds << QString::fromLatin1(fraction) + u's';
    return speeds;
}

QStringList NikonCamera::exposureCompensations() {
    QStringList values;
    // Nineteen values from "-3.0000" to "3.0000" in third stops; thirds = 1 gives "0.3333" and
    // thirds = -2 gives "-0.6667". Zero is at index 9.
    for (int thirds = -9; thirds <= 9; ++thirds) {
        // Whole stops come out exact; "0.0000" rather than "-0.0000".
        values << QString::asprintf("%.4f", thirds == 0 ? 0.0 : thirds / 3.0);
    }
    return values;
}

NikonCamera::NikonCamera(const Personality& personality, quint32 seed)
    : VirtualCamera(personality, seed) {
    const Personality& p = personality;
    PropertyStore& s = store();
    // The property's name comes from the personality, and wireName() reads the same field. A body
    // whose program cannot be set still lists its programs, but read-only.
    s.insert(SimProperty::choices(p.programProperty, QStringLiteral("Exposure Program"),
                                  QStringLiteral("RADIO"), p.programs,
                                  SimProperty::indexIn(p.programs, p.defaultProgram, 0),
                                  p.programSettable ? Access::ReadWrite : Access::ReadOnly));
    s.insert(SimProperty::choices(
        QStringLiteral("f-number"), QStringLiteral("F-Number"), QStringLiteral("RADIO"),
        p.apertures, SimProperty::indexIn(p.apertures, p.defaultAperture, 0), Access::ReadWrite));
    // The same list supplies the choices, the starting index and, below, the spellings, so their
    // positions agree.
    const QStringList speeds = shutterSpeeds();
    SimProperty shutter = SimProperty::choices(
        QStringLiteral("shutterspeed"), QStringLiteral("Shutter Speed"), QStringLiteral("RADIO"),
        speeds, SimProperty::indexIn(speeds, QStringLiteral("1/250s"), 0), Access::ReadWrite);
    // The current value comes without the trailing "s".
    QStringList spellings;
    // Built in the order of the choices, because the two lists are matched by position: "1/250s"
    // pairs with "1/250".
    for (const QString& speed : speeds)
        spellings << speed.chopped(1);
    // The spellings are set before the property goes into the store.
    shutter.setCurrentSpellings(spellings);
    s.insert(shutter);
    s.insert(SimProperty::choices(
        QStringLiteral("iso"), QStringLiteral("ISO Speed"), QStringLiteral("RADIO"), p.isos,
        SimProperty::indexIn(p.isos, p.defaultIso, 0), Access::ReadWrite));
    // Index 0 switches automatic ISO on, 1 back to the manual value.
    s.insert(SimProperty::choices(
        QStringLiteral("autoiso"), QStringLiteral("Auto ISO"), QStringLiteral("RADIO"),
        {QStringLiteral("On"), QStringLiteral("Off")}, 1, Access::ReadWrite));
    const QStringList compensation = exposureCompensations();
    // The starting index is found by text, so "0.0000" must match the format of
    // exposureCompensations() exactly; with another number of decimals indexOf() would give -1.
    s.insert(SimProperty::choices(
        QStringLiteral("exposurecompensation"), QStringLiteral("Exposure Bias Compensation"),
        QStringLiteral("RADIO"), compensation, int(compensation.indexOf(QStringLiteral("0.0000"))),
        Access::ReadWrite));
    // Starts at AF-S and is read-only, so clients can see the focus mode but not change it.
    s.insert(SimProperty::choices(QStringLiteral("focusmode"), QStringLiteral("Focus Mode"),
                                  QStringLiteral("RADIO"),
                                  {QStringLiteral("Manual"), QStringLiteral("AF-S"),
                                   QStringLiteral("AF-C"), QStringLiteral("AF-A")},
                                  1, Access::ReadOnly));
    s.insert(SimProperty::choices(
        QStringLiteral("meteringmode"), QStringLiteral("Metering Mode"), QStringLiteral("RADIO"),
        {QStringLiteral("Matrix"), QStringLiteral("Center Weighted"), QStringLiteral("Spot")}, 0,
        Access::ReadWrite));
    s.insert(SimProperty::choices(
        QStringLiteral("stillcapturemode"), QStringLiteral("Still Capture Mode"),
        QStringLiteral("RADIO"),
        {QStringLiteral("Single Shot"), QStringLiteral("Continuous Low Speed"),
         QStringLiteral("Burst"), QStringLiteral("Quiet Release"),
         QStringLiteral("Quiet Continuous"), QStringLiteral("Timer"), QStringLiteral("Mirror Up")},
        0, Access::ReadWrite));
    s.insert(SimProperty::choices(
        QStringLiteral("whitebalance"), QStringLiteral("White Balance"), QStringLiteral("RADIO"),
        {QStringLiteral("Auto"), QStringLiteral("Daylight"), QStringLiteral("Fluorescent"),
         QStringLiteral("Tungsten"), QStringLiteral("Flash"), QStringLiteral("Cloudy"),
         QStringLiteral("Shade"), QStringLiteral("Color Temperature"), QStringLiteral("Preset")},
        0, Access::ReadWrite));
    // Index 2 starts the body at "JPEG Fine"; inserting an entry before it would shift the
    // default.
    s.insert(SimProperty::choices(
        QStringLiteral("imagequality"), QStringLiteral("Image Quality"), QStringLiteral("RADIO"),
        {QStringLiteral("JPEG Basic"), QStringLiteral("JPEG Normal"), QStringLiteral("JPEG Fine"),
         QStringLiteral("NEF (Raw)"), QStringLiteral("NEF+Basic"), QStringLiteral("NEF+Normal"),
         QStringLiteral("NEF+Fine")},
        2, Access::ReadWrite));
    // The value is a signed amount to move by, not a lens position; it rests at 0 because
    // propertyChanged() puts it back after each move.
    s.insert(SimProperty::range(kManualFocus, QStringLiteral("Manual Focus Drive"), -32767, 32767,
                                1, 0, Access::ReadWrite));
    addCommonProperties();
}

// Four keys have a different name on this body and five are passed through unchanged. Any other
// key gives an empty string, so a new setting needs an entry here as well as in the constructor.
QString NikonCamera::wireName(QStringView key) const {
    if (key == u"expprogram")
        return personality().programProperty;
    if (key == u"aperture")
        return QStringLiteral("f-number");
    if (key == u"drivemode")
        return QStringLiteral("stillcapturemode");
    if (key == u"imageformat")
        return QStringLiteral("imagequality");
    if (key == u"shutterspeed" || key == u"iso" || key == u"exposurecompensation" ||
        key == u"meteringmode" || key == u"whitebalance")
        return key.toString();
    return {};
}

void NikonCamera::propertyChanged(const QString& name) {
    if (name != kManualFocus)
        return;
    // The result is used without a check, which relies on the constructor having inserted this
    // property.
    SimProperty* drive = store().find(kManualFocus);
    // Integer division drops the remainder toward zero: 160 moves 10 steps, -40 moves -2, and
    // amounts from -15 to 15 move none.
    driveFocus(drive->current() / kDrivePerStep);
    // Must follow the move, since it wipes the amount just used. The next write then starts from 0
    // instead of from the previous amount.
    drive->force(0);
}
