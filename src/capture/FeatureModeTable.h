#pragma once

#include <QString>

// What the capture workspace does when the feature mode changes: what the
// mode being left sends, and what the new mode shows over live view.
class FeatureModeTable {
public:
    enum class Panel { None, QuickMenu, TimeLapse, FocusStacking, Bulb, Bracketing };

    struct Leaving {
        bool stopVideoMode = false; // leaving the movie program
        bool sendLeaveBulb = false; // 1031
    };
    struct Entering {
        bool movieEntry = false;       // the movie-mode entry runs instead
        bool known = false;            // false: nothing more than the common steps
        bool sendEnterBulb = false;    // 1030, sent before the panel shows
        bool quickMenuChecked = false; // the quick-menu button's state
        bool liveViewOff = false;      // the live-view switch goes to 0
        Panel panel = Panel::None;     // becomes `tempView`
        bool showPanel = false;        // the panel is shown at once
        bool reloadPanel = false;      // the bracketing panel reloads
    };

    static Leaving leaving(long current);
    static Entering entering(long next);
    // Cameras whose movie switch position is read (property 4015) before
    // the movie program starts: a whole word of the model name, upper-cased.
    static bool readsMovieSwitch(const QString& modelName);
};
