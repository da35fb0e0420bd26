/*
 * Keeps the camera's latest readouts behind one mutex and turns the current shooting program into
 * icons and permission masks. Setters store a value; the mask getters copy the program name and
 * look up its row in a table built once. For bracketing, a mask is checked against the camera
 * model from the preferences and becomes a list of property names. The exposure-control and
 * shutter-speed helpers work on their arguments alone.
 */
#include "base/ZUNOGlobal.h"

#include "base/ZUNODefaults.h"
#include "wire/NumberText.h"

#include <charconv>
#include <cmath>

namespace {
// "%0.1f" exactly as C's printf renders it: halfway cases of the binary value
// round to even (1.25 gives 1.2) and the decimal point is always '.'.
// QString::asprintf rounds such cases up, and snprintf follows the locale.
QString printfOneDecimal(double value) {
    char buffer[400]; // room for the largest double in fixed notation
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    if (result.ec != std::errc())
        return QString();
    // std::to_chars writes no terminating zero, so the length has to come from the returned end
    // pointer.
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// Both a table key and the fallback in searchModel: without its row, an unmatched name would get
// an empty list.
const QString unknownProgram = QStringLiteral("unknown");

// The element order must follow the RowElement enum, because readers fetch columns by that index.
QVariantList row(const char* highlighted, const char* normal, int properties, int features,
                 int bracketing) {
    return {QString::fromLatin1(highlighted), QString::fromLatin1(normal), properties, features,
            bracketing};
}

// Keys are case-sensitive, so Av and AV each need a row. Property masks are read from bit 9 down:
// 517 is 512 + 4 + 1, so bits 9 and 2 permit controls 0 and 7, and bit 0 is not tested. Bracketing
// mask 7 picks the first three entries of the constructor's list, 8 the fourth.
QMap<QString, QVariantList> buildMapping() {
    return {
        {QStringLiteral("A_DEP"), row("ico_mode_adep_blue", "ico_mode_adep_white", 639, 25, 8)},
        {QStringLiteral("M"), row("ico_mode_m", "ico_mode_m_white", 991, 31, 7)},
        // Both icons are the same picture on this row.
        {QStringLiteral("Manual"), row("ico_mode_m", "ico_mode_m", 991, 31, 7)},
        {QStringLiteral("Av"), row("ico_mode_av_blue", "ico_mode_av_white", 767, 29, 8)},
        {QStringLiteral("AV"), row("ico_mode_av_blue", "ico_mode_av_white", 767, 29, 8)},
        {QStringLiteral("A"), row("ico_mode_a_blue", "ico_mode_a_white", 767, 29, 8)},
        {QStringLiteral("Tv"), row("ico_mode_tv_blue", "ico_mode_tv_white", 895, 28, 0)},
        {QStringLiteral("TV"), row("ico_mode_tv_blue", "ico_mode_tv_white", 895, 28, 0)},
        {QStringLiteral("S"), row("ico_mode_s_blue", "ico_mode_s_white", 895, 28, 0)},
        {QStringLiteral("P"), row("ico_mode_p", "ico_mode_p_white", 639, 28, 0)},
        {QStringLiteral("Green"), row("ico_mode_auto_blue", "ico_mode_auto_white", 517, 20, 0)},
        {QStringLiteral("Auto"), row("ico_mode_auto_blue", "ico_mode_auto_white", 517, 20, 0)},
        {QStringLiteral("Flash Off"),
         row("ico_mode_flash_off_blue", "ico_mode_flash_off_white", 517, 24, 0)},
        {QStringLiteral("Automatic (No Flash)"),
         row("ico_mode_flash_off_blue", "ico_mode_flash_off_white", 517, 24, 0)},
        {QStringLiteral("Portrait"),
         row("ico_mode_portrait_blue", "ico_mode_portrait_white", 517, 24, 0)},
        {QStringLiteral("Landscape"),
         row("ico_mode_landscape_blue", "ico_mode_landscape_white", 517, 24, 0)},
        {QStringLiteral("Closeup"),
         row("ico_mode_closeup_blue", "ico_mode_closeup_white", 517, 24, 0)},
        {QStringLiteral("Sports"),
         row("ico_mode_sports_blue", "ico_mode_sports_white", 517, 24, 0)},
        {QStringLiteral("Night Portrait"),
         row("ico_mode_night_portrait_blue", "ico_mode_night_portrait_white", 517, 24, 0)},
        {QStringLiteral("Movie"), row("ico_mode_video_blue", "ico_mode_video_white", 617, 0, 0)},
        {QStringLiteral("Custom"),
         row("ico_mode_custom_blue", "ico_mode_custom_white", 512, 24, 0)},
        {QStringLiteral("Custom1"),
         row("ico_mode_custom1_blue", "ico_mode_custom1_white", 512, 24, 0)},
        {QStringLiteral("Custom2"),
         row("ico_mode_custom2_blue", "ico_mode_custom2_white", 512, 24, 0)},
        {QStringLiteral("Custom3"),
         row("ico_mode_custom3_blue", "ico_mode_custom3_white", 512, 24, 0)},
        {QStringLiteral("Bulb"), row("ico_mode_bulb_blue", "ico_mode_bulb_white", 639, 2, 0)},
        {unknownProgram, row("ico_mode_unknown_blue", "ico_mode_unknown_white", 512, 28, 0)},
    };
}
} // namespace

ZUNOGlobal& ZUNOGlobal::sharedInstance() {
    // Function-local statics are initialised exactly once, even under races.
    static ZUNOGlobal instance;
    return instance;
}

// Bracketing masks select by position, so reordering this list would change what masks such as 7
// and 8 mean. Being const, it is read without the mutex.
ZUNOGlobal::ZUNOGlobal()
    : m_totoalProperty{QStringLiteral("Aperture"), QStringLiteral("Shutter"), QStringLiteral("ISO"),
                       QStringLiteral("Exposure")} {}

QString ZUNOGlobal::shootingMode() const {
    return guardedRead(m_shootingMode);
}
void ZUNOGlobal::setShootingMode(const QString& value) {
    guardedWrite(m_shootingMode, value);
}
QString ZUNOGlobal::shutterSpeed() const {
    return guardedRead(m_shutterSpeed);
}
void ZUNOGlobal::setShutterSpeed(const QString& value) {
    guardedWrite(m_shutterSpeed, value);
}
QString ZUNOGlobal::aperture() const {
    return guardedRead(m_aperture);
}
void ZUNOGlobal::setAperture(const QString& value) {
    guardedWrite(m_aperture, value);
}
QString ZUNOGlobal::ISO() const {
    return guardedRead(m_ISO);
}
void ZUNOGlobal::setISO(const QString& value) {
    guardedWrite(m_ISO, value);
}
QString ZUNOGlobal::exposureCompensation() const {
    return guardedRead(m_exposureCompensation);
}
void ZUNOGlobal::setExposureCompensation(const QString& value) {
    guardedWrite(m_exposureCompensation, value);
}
qint64 ZUNOGlobal::betteryLevel() const {
    return guardedRead(m_betteryLevel);
}
void ZUNOGlobal::setBetteryLevel(qint64 value) {
    guardedWrite(m_betteryLevel, value);
}
// Also holds nothing before the first write, so an empty optional alone does not prove that the
// camera cannot bracket.
std::optional<QStringList> ZUNOGlobal::hdrValidPropertys() const {
    return guardedRead(m_hdrValidPropertys);
}
void ZUNOGlobal::setHdrValidPropertys(const std::optional<QStringList>& value) {
    guardedWrite(m_hdrValidPropertys, value);
}

const QMap<QString, QVariantList>& ZUNOGlobal::mapping() {
    static const QMap<QString, QVariantList> table = buildMapping();
    return table;
}

const QStringList& ZUNOGlobal::specialModelist() {
    static const QStringList list = {QStringLiteral("A_DEP")};
    return list;
}

QVariantList ZUNOGlobal::searchModel(const QString& name) {
    const QMap<QString, QVariantList>& table = mapping();
    // A_DEP may come with text around it, so these programs match by substring.
    for (const QString& special : specialModelist()) {
        if (name.contains(special))
            return table.value(special);
    }
    // The whole name must match, including case. An empty or unlisted name gets the unknown row,
    // whose masks are 512, 28 and 0.
    const auto found = table.constFind(name);
    return found != table.constEnd() ? *found : table.value(unknownProgram);
}

QString ZUNOGlobal::shootingModeIcon(const QString& name, bool highlight) {
    return searchModel(name).value(highlight ? HighlightedIcon : NormalIcon).toString();
}

// The mode is copied under the lock and looked up after its release. Each call reads it afresh, so
// two masks fetched in turn can belong to different programs if the mode changes in between. The
// fallback covers a row that is too short, not an unlisted name.
qint64 ZUNOGlobal::currentRowElement(RowElement element, qint64 fallback) const {
    const QVariantList found = searchModel(shootingMode());
    return element < found.size() ? found.at(element).toLongLong() : fallback;
}

qint64 ZUNOGlobal::shootingModeProperties() const {
    return currentRowElement(PropertyMask, 0);
}

qint64 ZUNOGlobal::shootingModeFeature() const {
    return currentRowElement(FeatureMask, 15);
}

qint64 ZUNOGlobal::shootingModeHDR() const {
    return currentRowElement(BracketingMask, 0);
}

bool ZUNOGlobal::cameraIsMovieMode() const {
    return shootingMode() == QLatin1String("Movie");
}

// Nothing means the model cannot bracket; an empty list means the mask selects no property. Mask 7
// has bits 0 to 2 set and yields Aperture, Shutter and ISO, while mask 8 yields Exposure alone.
// Higher bits are ignored.
std::optional<QStringList> ZUNOGlobal::hdrValidPropertysFor(qint64 mask,
                                                            const QString& cameraModel) const {
    // These bodies cannot bracket at all.
    for (const char* model : {"D3100", "1000D", "D3200"}) {
        if (cameraModel.contains(QLatin1String(model)))
            return std::nullopt;
    }
    QStringList valid;
    for (qsizetype i = 0; i < m_totoalProperty.size(); ++i) {
        if (mask & (qint64(1) << i))
            valid.append(m_totoalProperty.at(i));
    }
    return valid;
}

// The preference is read before the setter takes the mutex. A later change of the stored model
// does not refresh the field; call this again.
void ZUNOGlobal::initHdrVlidePropertys(qint64 mask) {
    setHdrValidPropertys(hdrValidPropertysFor(mask, ZUNODefaults::cameraModel()));
}

bool ZUNOGlobal::isExposureControlAllowed(qint64 propertyMask, qint64 propertyStatus, int control) {
    if (control < 0 || control > 8)
        return false;
    // The two masks run in opposite directions. Control 4 tests bit 5 of the program's mask and
    // bit 4 of the camera's: 991 has bit 5 clear, so M refuses that control whatever the camera
    // reports.
    return (propertyMask >> (9 - control) & 1) && (propertyStatus >> control & 1);
}

QString ZUNOGlobal::nikonConvertShutterSpeed(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() < 2 || parts.at(0) == QLatin1String("1"))
        return text;
    if (text.endsWith(QLatin1String("65535")))
        return QStringLiteral("Bulb");

    const double a = NumberText::doubleValue(parts.at(0));
    const double b = NumberText::doubleValue(parts.at(1));
    // With positive parts the larger is divided by the smaller, so the number is at least 1:
    // 300/10 gives 30.0, and 10/25 gives 2.5, shown as 1/2.5. Equal parts give 1.0.
    const bool longExposure = a >= b;
    const double value = longExposure ? a / b : b / a;
    // A zero or unreadable part gives no speed to show; keep the camera's text
    // rather than print "inf" or "nan".
    if (!std::isfinite(value))
        return text;
    const QString number = printfOneDecimal(value);
    return longExposure ? number : QStringLiteral("1/") + number;
}
