#pragma once

#include "base/Setting.h"

#include <QKeySequence>
#include <QWidget>

#include <functional>

class FalseColourLegendView;
class LayerView;
class QPropertyAnimation;
class QPushButton;
class QShortcut;

// The strip of viewing tools at the edge of the live-view area. It slides in
// and out (1 s) with its direction button, keeps its buttons' pictures and
// states in step with the preferences and reports every press with the
// tool's tag; the workspace carries the action out. The exposure aids
// (zebras, false colour, waveform, overlay) keep their own settings: their
// buttons, keys and menus write them and report the tag to have the
// workspace show the change.
class ToolDrawerView : public QWidget {
    Q_OBJECT
public:
    // The tags the workspace's handler understands.
    enum Tag {
        Zoom = 1,
        Grids = 2,
        Histogram = 3,
        Peaking = 4,
        Exif = 6,
        Download = 7,
        Delete = 8,
        ReviewHistogram = 9,
        Mirror = 10,
        Rotate = 11,
        Clipping = 12,
        Readout = 13,
        Zebras = 14,
        FalseColour = 15,
        Waveform = 16,
        Overlay = 17,
    };
    static constexpr int kStripWidth = 536;
    static constexpr int kStripHeight = 56;
    static constexpr int kClosedX = -490;
    static constexpr int kRowHeight = 71;
    // Steps of the keyboard's adjustments, in percent.
    static constexpr int kZebraStep = 1;
    static constexpr int kOpacityStep = 10;
    static constexpr int kSlideMs = 1000;

    explicit ToolDrawerView(QWidget* parent = nullptr);

    bool isClosed() const { return m_flag; }
    // Where the strip is going (or is): 0 open, kClosedX closed.
    int stripTargetX() const { return m_targetX; }
    QWidget* strip() const;

    void direictionAction();
    void close();
    void setOpenEnabled(bool enabled);
    // The live-view tools are shown while live view runs.
    void setLiveToolsVisible(bool visible);
    // The tools for a shown picture (EXIF, histogram, download, delete).
    void setPictureToolsVisible(bool visible);
    // The zoom step the zoom tool reports next (the workspace keeps it).
    void setCurrentZoom(long zoom) { m_zoom = zoom; }

    QPushButton* button(Tag tag) const;
    QPushButton* directionButton() const { return m_direction; }
    // Shown above the strip while false colour is on with the live tools.
    FalseColourLegendView* legend() const { return m_legend; }
    // What the aids' keys and menus do.
    enum class AidAction {
        Toggle,
        ZebraShadows,
        ZebraLevelUp,
        ZebraLevelDown,
        Parade,
        Difference,
        OpacityUp,
        OpacityDown,
        LastCapture,
    };
    struct AidKey {
        QKeySequence keys;
        Tag tag;
        AidAction action;
    };
    // Active while the live tools show, the drawer open or not.
    static const QList<AidKey>& aidKeys();
    void perform(Tag tag, AidAction action);
    // Shows the aids' stored states again (after a choice made elsewhere).
    void refreshAids();

signals:
    void buttonTag(int tag, int state, long zoom);
    // The overlay's menu asked for a picture to line up against.
    void overlayPictureAsked();

private:
    QPushButton* addTool(Tag tag, const char* objectName, const char* tipKey);
    void refreshFromPreferences();
    void slideTo(int x);
    void report(QPushButton* button, int state, long zoom = 0);
    void mirrorAction();
    void rotateAction();
    void gridsAction();
    void histogramAction();
    void peakAction();
    void clippingAction();
    void readoutAction();
    void zoomAction();
    void pictureToolAction(QPushButton* tool, const char* normal, const char* selected);
    bool isPictureTool(const QPushButton* tool) const;
    static const Setting<bool>& aidSetting(Tag tag);
    // Writes one of an aid's settings and reports the aid to the workspace.
    void adjustAid(Tag tag, const std::function<void()>& change);
    void showAidMenu(Tag tag);
    void placeLegend();

    LayerView* m_back;
    QPropertyAnimation* m_slide;
    QPushButton* m_direction;
    QList<QPushButton*> m_tools;
    QList<QShortcut*> m_aidShortcuts;
    FalseColourLegendView* m_legend;
    bool m_liveTools = false;
    bool m_flag = true; // closed
    bool m_isHistogram = false;
    bool m_peak = false;
    bool m_clipping = false;
    bool m_readout = false;
    long m_zoom = 0;
    int m_targetX = kClosedX;
};
