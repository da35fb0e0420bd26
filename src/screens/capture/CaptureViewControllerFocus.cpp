// The capture workspace's focus point and manual focus, each done by its part.
#include "screens/capture/CaptureViewController.h"

#include "capture/FocusDrive.h"
#include "screens/capture/FocusPointControl.h"

// Passes focus point calls on to the focus point control and manual focus steps to the focus
// drive, so the workspace keeps no focus state of its own here and both parts must exist before
// any of these methods is called.
void CaptureViewController::setupFocusView(const FocusModel& model) {
    m_focusPoint->setupFocusView(model);
}

void CaptureViewController::socketFocusPositionWithPoint(QPointF point) {
    m_focusPoint->socketFocusPositionWithPoint(point);
}

void CaptureViewController::socketFocusPositionWithPoint(QPointF point, long zoom) {
    m_focusPoint->socketFocusPositionWithPoint(point, zoom);
}

void CaptureViewController::autoFocusButtonAction() {
    m_focusPoint->autoFocusButtonAction();
}

FocusModel CaptureViewController::currentFocusModel() const {
    return m_focusPoint->currentFocusModel();
}

QPointF CaptureViewController::savedFocusPoint() const {
    return m_focusPoint->savedFocusPoint();
}

bool CaptureViewController::needUseSavedFocusPoint() const {
    return m_focusPoint->needUseSavedFocusPoint();
}

void CaptureViewController::nearerButtonAction() {
    manualFocus(true);
}

void CaptureViewController::farerButtonAction() {
    manualFocus(false);
}

// Both direction buttons end here; true drives nearer, false farther, so swapping the flag would
// reverse both.
void CaptureViewController::manualFocus(bool nearer) {
    m_focusDrive->drive(nearer);
}
