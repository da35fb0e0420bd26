#pragma once

#include "capture/FocusGeometry.h"
#include "frames/FocusModel.h"

#include <QObject>
#include <QPointF>

class Autofocus;
class LiveViewPane;
class LiveViewSession;
class LiveViewZoom;

// The focus point over live view: draws the camera's focus frame from each
// frame shown, moves the focus where the user clicks and autofocuses there,
// zooms in on a double click remembering where the frame stood, and follows
// clicks on the navigator. Draws on the pane's focus frame and navigator.
class FocusPointControl : public QObject {
    Q_OBJECT
public:
    FocusPointControl(LiveViewPane* pane, const LiveViewSession& session, LiveViewZoom& zoom,
                      Autofocus& autofocus, QObject* parent = nullptr);

    void setupFocusView(const FocusModel& model);
    // A frame is on screen: its focus frame is drawn unless the user's own
    // point waits for its focus move.
    void frameShown(const FocusModel& model);
    // A point in the unrotated picture space.
    void socketFocusPositionWithPoint(QPointF point);
    void socketFocusPositionWithPoint(QPointF point, long zoom);
    void autoFocusButtonAction();
    // Live view starts: the camera's frames are drawn again.
    void followCamera() { m_setupFocusView = true; }
    // The switch acted: the point saved when zooming in is no longer wanted.
    void forgetSavedPoint() { m_needUseSavedFocusPoint = false; }

    FocusModel currentFocusModel() const { return m_currentFocusModel; }
    // Where the focus frame's middle lies in the whole picture of `picture`
    // size, as fractions (as the navigator shows it); the middle without a
    // camera space.
    QPointF focusCentreIn(QSizeF picture) const;
    QPointF savedFocusPoint() const { return m_savedFocusPoint; }
    bool needUseSavedFocusPoint() const { return m_needUseSavedFocusPoint; }

private:
    void showUserFrame(QPointF centre);
    void singleClick(QPointF point);
    void doubleClick(long step, QPointF point);
    void navigatorClick(QPointF point);
    FocusGeometry focusGeometry() const;
    static FocusGeometry::Brand brand();

    LiveViewPane* m_pane;
    const LiveViewSession& m_session;
    LiveViewZoom& m_zoom;
    Autofocus& m_autofocus;
    FocusModel m_currentFocusModel;
    bool m_setupFocusView = true;
    bool m_needUseSavedFocusPoint = false;
    QPointF m_savedFocusPoint;
};
