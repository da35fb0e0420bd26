#pragma once

#include <QString>
#include <optional>

// The program panels' last choices, kept in the preferences between runs:
// each panel loads its own when it is built and saves them when a choice
// changes. The stored keys and forms are those of earlier builds, whose
// files read the same.

// The bracketing menus' texts; empty for a menu nothing was stored for.
struct BracketingChoices {
    QString property;
    QString step;
    QString shots;

    static BracketingChoices load();
    bool save() const;
};

// The time-lapse job last set up: frames (nothing when none is stored or
// the number is out of range) and the delay and interval in seconds.
struct TimeLapseChoices {
    std::optional<qint64> frames;
    qint64 delaySeconds = 0;
    qint64 intervalSeconds = 0;

    // Nothing when no choice was ever stored.
    static std::optional<TimeLapseChoices> load();
    bool save() const;
};

// The focus-stacking menus' texts; null for a menu nothing was stored for.
struct FocusStackingChoices {
    QString number;
    QString step;

    static FocusStackingChoices load();
    bool save() const;
};

// The bulb length; a stored value outside 0-59 reads as 0.
struct BulbChoices {
    int minutes = 0;
    int seconds = 0;

    static BulbChoices load();
    bool save() const;
};
