#pragma once

#include "link/ZunoError.h"
#include "link/records/PropertyModel.h"

#include <QString>
#include <optional>

// The exposure readouts' texts: prefixes per brand, "N/A" for what the
// camera did not report, the battery picture for a level.
namespace ReadoutTexts {

inline constexpr const char* kPlaceholder = "PropertyDefault";
inline constexpr const char* kNotAvailable = "N/A";

// A reply: the record, or nothing when the step failed.
using Reply = std::optional<PropertyModel>;

QString shutterSpeed(const Reply& reply);
QString aperture(const Reply& reply, bool nikon);
QString iso(const Reply& reply);
// The Nikon automatic-ISO switch: `autoText` when it is on, else nothing
// (the ISO value is fetched next); "N/A" text when the read failed.
std::optional<QString> nikonAutoIso(const Reply& reply, const QString& autoText);
// Nothing when a reply of another label leaves the text as it was.
std::optional<QString> exposureCompensation(const Reply& reply);

// The picture name for a level; nothing when the level is the placeholder
// (picture and stored level unchanged).
struct Battery {
    QString picture;
    qint64 level = 0;
};
std::optional<Battery> battery(const QString& value);
inline constexpr const char* kEmptyBattery = "ico_battery_0";

// What the shared state keeps: the text after the last prefix (the whole
// text when it has none).
QString afterLast(const QString& text, const QString& prefix);

} // namespace ReadoutTexts
