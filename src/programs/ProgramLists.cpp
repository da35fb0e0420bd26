/*
 * Holds the fixed tables that pair a row's label with its get and set command numbers, and picks
 * the quick menu for a shooting mode. quickMenuEntries goes through quickMenuName first, so the
 * different spellings of a mode shrink to four menu names before the entries are chosen.
 */
#include "programs/ProgramLists.h"

#include "link/table/CommandNumbers.h"

#include <QHash>

using namespace CommandNumber;

namespace ProgramLists {

namespace {
PropertyRowDefinition row(const char* label, long get, long set) {
    return PropertyRowDefinition{QString::fromLatin1(label), get, set};
}
} // namespace

// The order is a contract. PropertyPanelModel::refreshProperty addresses shutter speed, aperture,
// ISO and compensation as rows 1 to 4, PresetFormat expects ISO at row 3 and nine rows in all, and
// saved presets identify their fields by position alone.
const QList<PropertyRowDefinition>& cameraProperties() {
    // Built once on first use and kept until the program ends, so callers may hold references to
    // its rows.
    static const QList<PropertyRowDefinition> rows = {
        row("Shooting Mode", GetShootingProgram, SetShootingProgram),
        row("Shutter Speed", GetShutterSpeed, SetShutterSpeed),
        row("Aperture", GetAperture, SetAperture),
        row("ISO", GetIso, SetIso),
        row("Exposure Comp.", GetExposureCompensation, SetExposureCompensation),
        row("White Balance", GetWhiteBalance, SetWhiteBalance),
        row("Drive Mode", GetDriveMode, SetDriveMode),
        row("Metering Mode", GetMeteringMode, SetMeteringMode),
        row("Image Quality", GetImageFormat, SetImageFormat),
    };
    return rows;
}

std::optional<QString> quickMenuName(const QString& shootingMode) {
    static const QHash<QString, QString> names = {
        {QStringLiteral("M"), QStringLiteral("QuickMenu_M")},
        {QStringLiteral("Manual"), QStringLiteral("QuickMenu_M")},
        {QStringLiteral("S"), QStringLiteral("QuickMenu_Tv")},
        {QStringLiteral("Tv"), QStringLiteral("QuickMenu_Tv")},
        {QStringLiteral("TV"), QStringLiteral("QuickMenu_Tv")},
        {QStringLiteral("A"), QStringLiteral("QuickMenu_Av")},
        {QStringLiteral("Av"), QStringLiteral("QuickMenu_Av")},
        {QStringLiteral("AV"), QStringLiteral("QuickMenu_Av")},
        {QStringLiteral("P"), QStringLiteral("QuickMenu_P")},
    };
    // The lookup is exact and case-sensitive, which is why "Tv" and "TV" have separate entries;
    // "tv" finds nothing.
    const auto it = names.constFind(shootingMode);
    if (it == names.cend())
        return std::nullopt;
    return *it;
}

QList<PropertyRowDefinition> quickMenuEntries(const QString& shootingMode) {
    const std::optional<QString> name = quickMenuName(shootingMode);
    if (!name)
        return {};
    const PropertyRowDefinition shutter = row("Shutter Speed", GetShutterSpeed, SetShutterSpeed);
    const PropertyRowDefinition aperture = row("Aperture", GetAperture, SetAperture);
    const PropertyRowDefinition iso = row("ISO", GetIso, SetIso);
    const PropertyRowDefinition ev =
        row("Exposure Comp.", GetExposureCompensation, SetExposureCompensation);
    // What the mode leaves to the photographer.
    if (*name == QLatin1String("QuickMenu_M"))
        return {shutter, aperture, iso};
    // In Tv the photographer sets the shutter speed and the camera the aperture, so aperture is
    // left out; Av is the mirror case.
    if (*name == QLatin1String("QuickMenu_Tv"))
        return {shutter, iso, ev};
    if (*name == QLatin1String("QuickMenu_Av"))
        return {aperture, iso, ev};
    // Only "QuickMenu_P" gets this far. A menu name added to the table above would also end here
    // unless it gets its own branch.
    return {iso, ev};
}

std::optional<int> quickMenuVisibleCount(qsizetype entries) {
    // Two entries, as in P, show two controls, and zero hides all three; four give no count at
    // all.
    if (entries > 3)
        return std::nullopt;
    return int(entries);
}

} // namespace ProgramLists
