#pragma once

#include "link/records/PropertyModel.h"
#include "link/table/CommandNumbers.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The value rules of one exposure control, free of widgets and of the link.
namespace ExposureControlRule {

inline constexpr long kNikonAutoIsoGet = CommandNumber::GetNikonAutoIso;
inline constexpr long kNikonIsoGet = CommandNumber::GetNikonIso;
inline constexpr long kNikonAutoIsoSet = 50041;
inline constexpr long kNikonIsoSet = 50042;
// currentIndex of the Nikon ISO control while automatic ISO is on.
inline constexpr long kAutoIsoIndex = -1;

// Bit position of a get code in the masks (the property panel's row).
int bitPosition(long getCode);

// The label names ISO (trimmed, lower-cased).
bool isIsoLabel(const QString& label);

// Enabled or not; nothing when the shooting mode's mask is absent or not
// positive (the control stays as it is). "Shooting Mode" follows
// `modeSettable` alone once the mask is positive.
std::optional<bool> enabled(std::optional<qint64> modeMask, qint64 propertyStatus, long getCode,
                            const QString& label, bool modeSettable);

// A disabled Canon control shows no value; a Nikon one keeps its value.
bool showsValue(bool isEnabled, bool nikon);

struct MenuItem {
    QString value;  // the value text (after the entry's first blank)
    QString number; // the camera's index (before it)
    QString title;  // shown text
};

struct Menu {
    QList<MenuItem> items;
    int selected = -1;    // the item whose value is current; -1 for none
    QString currentIndex; // empty when the current value is not among the items
};

// Splits "N value text" at its first blank.
MenuItem splitEntry(const QString& entry);

// The menu of a model. `translate` maps the "label value" key to a title, or
// gives an empty text when there is none. On the Nikon ISO control the
// "Auto" item stands for index -1, never for the first entry's number.
Menu buildMenu(const PropertyModel& model, bool nikonIso,
               const std::function<QString(const QString&)>& translate = {});

// The Nikon ISO model made from the 40042 reply (nothing when it failed).
PropertyModel nikonIsoModel(const std::optional<PropertyModel>& reply, const QString& label,
                            bool autoIso);

// The get/set codes a row or quick-menu entry is loaded with.
struct Codes {
    long get = 0;
    long set = 0;
};
Codes codesFor(const QString& label, long getCode, long setCode, bool nikon);

// One set request.
struct SetStep {
    long setCode = 0;
    long index = 0;
    bool operator==(const SetStep&) const = default;
};

// What sending index `i` takes: nothing when `i` is already current; the
// Nikon ISO control switches automatic ISO first.
QList<SetStep> stepsForIndex(const QString& currentIndex, long i, long setCode);

// The index a menu item sends: the Nikon ISO control's item t is t - 1 ("Auto"
// is -1); the shutter speed sends its entry's own number (the Canon list is
// reversed, so the position is not the camera's index); the rest the position.
// Nothing when the item is not in the menu.
std::optional<long> indexForItem(const Menu& menu, int tag, bool nikonIso);

// Every index a preset may give the control: the entries' numbers, and -1 on
// the Nikon ISO control.
QList<long> validIndexes(const Menu& menu, bool nikonIso);

} // namespace ExposureControlRule
