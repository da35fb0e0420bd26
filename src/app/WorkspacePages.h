#pragma once

class QWidget;

// The controllers the view switch names: 0 the capture workspace, 1 the
// camera album, 2 the preferences. A page that this build does not have yet
// is unavailable, and its segment stays disabled.
class WorkspacePages {
public:
    enum Segment { Capture = 0, Album = 1, Preferences = 2, SegmentCount = 3 };

    static bool isAvailable(int segment);
    // A new controller for the segment, or nullptr when unavailable.
    static QWidget* create(int segment, QWidget* parent = nullptr);
};
