/*
 * Builds the property set of a simulated Canon body and keeps the linked properties consistent.
 * The constructor fills the store inherited from VirtualCamera, taking the program, aperture and
 * ISO lists from the personality and the rest from fixed lists. wireName() maps neutral keys to
 * names in that store. propertyChanged() then reacts to two of the properties: a manual focus
 * drive becomes a lens movement, and a change of program may force the shutter to bulb or restore
 * it. Choices are handled by index, so the order of each list matters.
 */
#include "sim/CanonCamera.h"

namespace {

using Access = SimProperty::Access;

// These names serve both to insert the properties and to find them again in propertyChanged(), so
// each must keep a single spelling.
const QString kShutter = QStringLiteral("shutterspeed");
const QString kManualFocus = QStringLiteral("manualfocusdrive");
const QString kBulb = QStringLiteral("bulb");

// "Near 1" to "Near 3", "None", "Far 1" to "Far 3": focus steps per drive.
constexpr int kFocusSteps[] = {-5, -25, -100, 0, 5, 25, 100};
// Index of "None" in the focus choices and of the 0 in kFocusSteps. Both lists must keep it at the
// same place, or returning to idle would select a real movement.
constexpr int kFocusIdle = 3;

} // namespace

// The index in this list is what the shutter property stores and what m_shutterBeforeBulb
// remembers. CardShot::parseShutterSpeed() reads these spellings back: 3"2 becomes 32/10 of a
// second, while "bulb" and "time" have no duration and are refused there.
QStringList CanonCamera::shutterSpeeds() {
    // The camera's own order: slowest first. Canon writes whole and decimal
    // seconds with a double quote (0"5 is half a second).
    return {kBulb,
            QStringLiteral("time"),
            QStringLiteral("30\""),
            QStringLiteral("25\""),
            QStringLiteral("20\""),
            QStringLiteral("15\""),
            QStringLiteral("13\""),
            QStringLiteral("10\""),
            QStringLiteral("8\""),
            QStringLiteral("6\""),
            QStringLiteral("5\""),
            QStringLiteral("4\""),
            QStringLiteral("3\"2"),
            QStringLiteral("2\"5"),
            QStringLiteral("2\""),
            QStringLiteral("1\"6"),
            QStringLiteral("1\"3"),
            QStringLiteral("1\""),
            QStringLiteral("0\"8"),
            QStringLiteral("0\"6"),
            QStringLiteral("0\"5"),
            QStringLiteral("0\"4"),
            QStringLiteral("0\"3"),
            QStringLiteral("1/4"),
            QStringLiteral("1/5"),
            QStringLiteral("1/6"),
            QStringLiteral("1/8"),
            QStringLiteral("1/10"),
            QStringLiteral("1/13"),
            QStringLiteral("1/15"),
            QStringLiteral("1/20"),
            QStringLiteral("1/25"),
            QStringLiteral("1/30"),
            QStringLiteral("1/40"),
            QStringLiteral("1/50"),
            QStringLiteral("1/60"),
            QStringLiteral("1/80"),
            QStringLiteral("1/100"),
            QStringLiteral("1/125"),
            QStringLiteral("1/160"),
            QStringLiteral("1/200"),
            QStringLiteral("1/250"),
            QStringLiteral("1/320"),
            QStringLiteral("1/400"),
            QStringLiteral("1/500"),
            QStringLiteral("1/640"),
            QStringLiteral("1/800"),
            QStringLiteral("1/1000"),
            QStringLiteral("1/1250"),
            QStringLiteral("1/1600"),
            QStringLiteral("1/2000"),
            QStringLiteral("1/2500"),
            QStringLiteral("1/3200"),
            QStringLiteral("1/4000"),
            QStringLiteral("1/5000"),
            QStringLiteral("1/6400"),
            QStringLiteral("1/8000")};
}

CanonCamera::CanonCamera(const Personality& personality, quint32 seed)
    : VirtualCamera(personality, seed) {
    const Personality& p = personality;
    PropertyStore& s = store();
    // The property name differs between bodies, and the label follows it: a name ending in "dial"
    // gets the dial label. Later code must therefore ask the personality for the name and not
    // assume one.
    const bool dial = p.programProperty.endsWith(QStringLiteral("dial"));
    s.insert(SimProperty::choices(
        p.programProperty,
        dial ? QStringLiteral("Auto Exposure Mode Dial") : QStringLiteral("Auto Exposure Mode"),
        QStringLiteral("RADIO"), p.programs, SimProperty::indexIn(p.programs, p.defaultProgram, 0),
        p.programSettable ? Access::ReadWrite : Access::ReadOnly));
    s.insert(SimProperty::choices(
        QStringLiteral("aperture"), QStringLiteral("Aperture"), QStringLiteral("RADIO"),
        p.apertures, SimProperty::indexIn(p.apertures, p.defaultAperture, 0), Access::ReadWrite));
    const QStringList speeds = shutterSpeeds();
    // The starting index is looked up by text, so adding or removing speeds does not move the
    // default away from 1/125.
    s.insert(SimProperty::choices(
        kShutter, QStringLiteral("Shutter Speed"), QStringLiteral("RADIO"), speeds,
        SimProperty::indexIn(speeds, QStringLiteral("1/125"), 0), Access::ReadWrite));
    s.insert(SimProperty::choices(
        QStringLiteral("iso"), QStringLiteral("ISO Speed"), QStringLiteral("RADIO"), p.isos,
        SimProperty::indexIn(p.isos, p.defaultIso, 0), Access::ReadWrite));
    // Steps of a third of a stop, rounded to one decimal. CardShot reads the sign and number from
    // this text, so "-0.7" reaches the picture as -0.7.
    const QStringList compensation = {
        QStringLiteral("-3"), QStringLiteral("-2.7"), QStringLiteral("-2.3"),
        QStringLiteral("-2"), QStringLiteral("-1.7"), QStringLiteral("-1.3"),
        QStringLiteral("-1"), QStringLiteral("-0.7"), QStringLiteral("-0.3"),
        QStringLiteral("0"),  QStringLiteral("+0.3"), QStringLiteral("+0.7"),
        QStringLiteral("+1"), QStringLiteral("+1.3"), QStringLiteral("+1.7"),
        QStringLiteral("+2"), QStringLiteral("+2.3"), QStringLiteral("+2.7"),
        QStringLiteral("+3")};
    // indexOf() compares whole strings, so "0" finds the middle entry, index 9, and not "-0.7". It
    // would give -1 if that entry were removed.
    s.insert(SimProperty::choices(QStringLiteral("exposurecompensation"),
                                  QStringLiteral("Exposure Compensation"), QStringLiteral("RADIO"),
                                  compensation, int(compensation.indexOf(QStringLiteral("0"))),
                                  Access::ReadWrite));
    s.insert(SimProperty::choices(QStringLiteral("focusmode"), QStringLiteral("Focus Mode"),
                                  QStringLiteral("RADIO"),
                                  {QStringLiteral("One Shot"), QStringLiteral("AI Focus"),
                                   QStringLiteral("AI Servo"), QStringLiteral("Manual")},
                                  0, Access::ReadOnly));
    s.insert(SimProperty::choices(
        QStringLiteral("meteringmode"), QStringLiteral("Metering Mode"), QStringLiteral("RADIO"),
        {QStringLiteral("Evaluative"), QStringLiteral("Partial"), QStringLiteral("Spot"),
         QStringLiteral("Center-weighted average")},
        0, Access::ReadWrite));
    s.insert(SimProperty::choices(QStringLiteral("drivemode"), QStringLiteral("Drive Mode"),
                                  QStringLiteral("RADIO"),
                                  {QStringLiteral("Single"), QStringLiteral("Continuous High"),
                                   QStringLiteral("Continuous Low"), QStringLiteral("Silent"),
                                   QStringLiteral("Timer 10 sec"), QStringLiteral("Timer 2 sec")},
                                  0, Access::ReadWrite));
    s.insert(SimProperty::choices(
        QStringLiteral("whitebalance"), QStringLiteral("WhiteBalance"), QStringLiteral("RADIO"),
        {QStringLiteral("Auto"), QStringLiteral("Daylight"), QStringLiteral("Shadow"),
         QStringLiteral("Cloudy"), QStringLiteral("Tungsten"), QStringLiteral("White fluorescent"),
         QStringLiteral("Flash"), QStringLiteral("Custom"), QStringLiteral("Color Temperature")},
        0, Access::ReadWrite));
    // CardShot::fromCamera() looks for the words RAW and JPEG in these texts. "RAW + Large Fine
    // JPEG" sets both of its flags, "RAW" only the raw one, and the starting choice only the JPEG
    // one.
    s.insert(SimProperty::choices(
        QStringLiteral("imageformat"), QStringLiteral("Image Format"), QStringLiteral("RADIO"),
        {QStringLiteral("Large Fine JPEG"), QStringLiteral("Large Normal JPEG"),
         QStringLiteral("Medium Fine JPEG"), QStringLiteral("Medium Normal JPEG"),
         QStringLiteral("Small Fine JPEG"), QStringLiteral("Small Normal JPEG"),
         QStringLiteral("RAW + Large Fine JPEG"), QStringLiteral("RAW")},
        0, Access::ReadWrite));
    // The order must match kFocusSteps entry for entry: "Near 2" is index 1 and so means -25
    // steps, "Far 3" is index 6 and means 100.
    s.insert(SimProperty::choices(
        kManualFocus, QStringLiteral("Drive Canon DSLR Manual focus"), QStringLiteral("RADIO"),
        {QStringLiteral("Near 1"), QStringLiteral("Near 2"), QStringLiteral("Near 3"),
         QStringLiteral("None"), QStringLiteral("Far 1"), QStringLiteral("Far 2"),
         QStringLiteral("Far 3")},
        kFocusIdle, Access::ReadWrite));
    addCommonProperties();
}

// Only the program key depends on the body; the others are already spelled as the store names
// them. A key that is not listed gives an empty string.
QString CanonCamera::wireName(QStringView key) const {
    if (key == u"expprogram")
        return personality().programProperty;
    if (key == u"aperture" || key == u"shutterspeed" || key == u"iso" ||
        key == u"exposurecompensation" || key == u"meteringmode" || key == u"drivemode" ||
        key == u"whitebalance" || key == u"imageformat")
        return key.toString();
    return {};
}

// Works from the value already in the store, so it must run after the new value is set. Names
// other than the focus drive and the program property change nothing here.
void CanonCamera::propertyChanged(const QString& name) {
    if (name == kManualFocus) {
        SimProperty* drive = store().find(kManualFocus);
        // The step count has to be read before the property goes back to idle. "Far 2" is index 5,
        // so the focus moves by 25 and the property then reads "None" again, ready for the next
        // drive.
        driveFocus(kFocusSteps[drive->current()]);
        drive->force(kFocusIdle);
        return;
    }
    if (name != personality().programProperty)
        return;
    // In the Bulb program the camera reports its shutter as "bulb"; leaving
    // it brings back the speed set before.
    SimProperty* shutter = store().find(kShutter);
    const bool bulbProgram = store().currentText(name) == u"Bulb";
    // The speed is saved only when the shutter is not yet at bulb. A repeated notification inside
    // the Bulb program thus cannot overwrite the saved speed with bulb itself. Starting from
    // 1/125, index 38 is saved and the shutter goes to index 0.
    if (bulbProgram && shutter->currentValue() != kBulb) {
        m_shutterBeforeBulb = shutter->current();
        shutter->force(shutter->indexOf(kBulb));
    } else if (!bulbProgram && m_shutterBeforeBulb >= 0) {
        // A speed chosen while the Bulb program was active is kept; the saved one returns only if
        // the shutter still reads bulb.
        if (shutter->currentValue() == kBulb)
            shutter->force(m_shutterBeforeBulb);
        // -1 means nothing is saved. Without this, a later change between two ordinary programs
        // could bring back an outdated speed.
        m_shutterBeforeBulb = -1;
    }
}
