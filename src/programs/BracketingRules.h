#pragma once

#include "link/records/PropertyModel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The value rules of exposure bracketing, free of the link and of widgets.
namespace BracketingRules {

inline const QString kAperture = QStringLiteral("Aperture");
inline const QString kShutter = QStringLiteral("Shutter");
inline const QString kIso = QStringLiteral("ISO");
inline const QString kExposure = QStringLiteral("Exposure");

// One value of a property's list: the text shown and the camera's own entry
// number from its choice entry (nothing when the entry does not start with
// one). The number is what a set request sends, so a left-out or reordered
// entry can never shift the index of another value.
struct Value {
    QString text;
    std::optional<long> number;
    bool operator==(const Value&) const = default;
};

struct ValueList {
    QList<Value> values;
    // Canon ISO: 1 when a leading automatic entry was removed; Canon shutter:
    // the entries left out. 0 otherwise.
    int offset = 0;
    QStringList texts() const;
};

// The entry number before the first blank, when it is a decimal integer.
std::optional<long> entryNumber(const QString& entry);

// Aperture, ISO and exposure: each entry from its first blank on (so " f/8"
// keeps its blank), whether entries are numbered by position or by the
// camera's own codes.
ValueList numberStripped(const QStringList& choice);
// Shutter: the entry's second word when it ends in a digit; the others are
// left out, and on Canon counted in `offset`.
ValueList shutterValues(const QStringList& choice, bool canon);
// Canon ISO: as numberStripped, without a first value naming "auto".
ValueList canonIsoValues(const QStringList& choice);
// The list a reply of `property` gives; Nikon ISO is read as the aperture.
ValueList valuesFor(const QString& property, const PropertyModel& reply, bool canon);

// The first value that, trimmed, equals `current`; nothing when none does.
std::optional<int> currentPosition(const QStringList& values, const QString& current);
// The camera's own entry of `current` when `list` leaves it out (Canon's
// automatic ISO): its text and entry number, or its choice position where the
// offset rule makes that the camera's index. Nothing when the list holds the
// value or the choice does not.
std::optional<Value> leftOutCurrent(const QString& property, bool canon, const QStringList& choice,
                                    const ValueList& list, const QString& current);

enum class Granularity { None, Thirds, Halves, Whole };

// Recognised from the value next to the first reference present. A
// reference in last place is judged by the value before it (the tables name
// both neighbours); an exposure list shorter than two values gives None.
Granularity granularity(const QString& property, const QStringList& values);
QStringList stepLabels(Granularity granularity);
// The step kept when the step menu changes from `fromCount` to `toCount`
// labels.
int convertStep(int fromCount, int toCount, int step);

// "1", "3", ... as far as the series fits in `count` values around `start`
// with `step` (a step-menu position); just "1" without step labels.
QStringList shotLabels(int count, int start, int step, int stepLabelCount);
// s, s+d, s-d, s+2d, s-2d, ... with d = step + 1 and `shotPosition` pairs.
QList<int> shotOrder(int start, int step, int shotPosition);

// The camera index of list position `i` by the offsets alone: ISO adds the
// ISO offset; a Canon shutter list is reversed and shortened.
long offsetIndex(const QString& property, bool canon, int i, int count, int isoOffset,
                 int shutterOffset);
// The index to send for position `i`: the value's own entry number, or the
// offset rule when the entry carried none.
long cameraIndex(const QString& property, bool canon, const ValueList& list, int i);

// The get code that reads `property`'s list (Nikon's ISO is read in its own
// steps).
long getCodeFor(const QString& property);
// The set code of a series of `property`.
long setCodeFor(const QString& property, bool nikon);
// The property preselected after a reload: "Exposure" when bracketable,
// else the second property, or the only one.
int preselectedProperty(const QStringList& properties);

} // namespace BracketingRules
