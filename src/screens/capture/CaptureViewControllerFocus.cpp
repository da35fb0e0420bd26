// The capture workspace's focus point, zoom and manual focus.
#include "screens/capture/CaptureViewController.h"

#include "base/NotificationCenter.h"
#include "base/ThreadHop.h"
#include "base/ZUNODefaults.h"
#include "capture/Autofocus.h"
#include "capture/BulbExposure.h"
#include "capture/FocusDrive.h"
#include "capture/LiveViewLayout.h"
#include "capture/LiveViewSession.h"
#include "capture/LiveViewZoom.h"
#include "capture/ManualFocusRule.h"
#include "capture/MovieRecorder.h"
#include "capture/TimeExposure.h"
#include "core/AppState.h"
#include "core/BoxActivity.h"
#include "link/table/CameraConfigModel.h"
#include "programs/ReadoutRefresh.h"
#include "screens/capture/HistogramPanelView.h"
#include "screens/capture/LiveViewPane.h"
#include "screens/capture/PeakingOverlayView.h"
#include "screens/capture/ProgramHost.h"
#include "screens/capture/ShutterBar.h"
#include "screens/capture/ToolDrawerView.h"
#include "screens/capture/ZUNOImageView.h"
#include "screens/capture/ZUNOScaleView.h"
#include "screens/programs/ProgramPanelView.h"
#include "widgets/MouseDownUpButton.h"
#include "widgets/StopwatchLabel.h"
#include "widgets/ZunoIcons.h"
#include "widgets/ZunoStyle.h"
#include "widgets/ZunoTexts.h"
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <utility>

namespace {
QMutex& devicesMutex() {
    static QMutex mutex;
    return mutex;
}
QStringList& devices() {
    static QStringList list;
    return list;
}

// The frame a focus rectangle in upward overlay coordinates takes on screen.
QRect downward(const QRectF& upward, double height) {
    return QRectF(upward.x(), height - upward.y() - upward.height(), upward.width(),
                  upward.height())
        .toAlignedRect();
}
} // namespace

// --- Focus point and zoom ----------------------------------------------------

void CaptureViewController::setupFocusView(const FocusModel& model) {
    if (!isActivating())
        return;
    const FocusGeometry g = focusGeometry();
    // The model was made for the view size sent with its request; the
    // overlay may have changed since (the first frames, a resize, a turn).
    m_currentFocusModel = model;
    m_currentFocusModel.appViewSize =
        FocusModel::appViewSizeFor(g.overlay(), ZUNODefaults::rotate());
    PeakingOverlayView* frame = m_liveView->eventImageView()->focusView();
    if (ZUNODefaults::liveViewZoom() > 0) {
        frame->hide();
        m_liveView->scaleView()->show();
        m_liveView->scaleView()->raise();
        m_liveView->scaleView()->setScaleFocusViewWithModel(
            m_currentFocusModel, brand(), ZUNODefaults::mirror(), ZUNODefaults::rotate());
        return;
    }
    const double height = g.overlay().height();
    if (m_needUseSavedFocusPoint) {
        frame->setImageName(QStringLiteral("icon_focus_block_white"));
        frame->setGeometry(downward(g.savedPointFrame(m_savedFocusPoint), height));
    } else {
        const QRect shown = frame->geometry();
        const QRectF currentUp(shown.x(), height - shown.y() - shown.height(), shown.width(),
                               shown.height());
        const auto placed = g.focusFrame(m_currentFocusModel, brand(), height, currentUp);
        if (!placed)
            return;
        switch (model.focusStatus) {
        case 0:
            frame->setImageName(QStringLiteral("icon_focus_block_white"));
            break;
        case 1:
            frame->setImageName(QStringLiteral("icon_focus_block_red"));
            break;
        case 2:
            frame->setImageName(QStringLiteral("icon_focus_block_green"));
            break;
        default:
            break;
        }
        frame->setGeometry(downward(*placed, height));
    }
    frame->show();
    m_liveView->scaleView()->hide();
}

void CaptureViewController::showUserFrame(QPointF centre) {
    PeakingOverlayView* frame = m_liveView->eventImageView()->focusView();
    QRectF rect(0, 0, FocusGeometry::kUserFrameSize, FocusGeometry::kUserFrameSize);
    rect.moveCenter(centre);
    frame->setImageName(QStringLiteral("icon_focus_block_white"));
    frame->setGeometry(rect.toAlignedRect());
    frame->show();
}

void CaptureViewController::singleClick(QPointF point) {
    if (!isActivating())
        return;
    m_setupFocusView = false;
    showUserFrame(point);
    socketFocusPositionWithPoint(focusGeometry().convertTouchPointToRealPoint(point));
}

void CaptureViewController::socketFocusPositionWithPoint(QPointF point) {
    m_currentFocusModel.appFocusPos =
        FocusPosition::appFocusPos(m_currentFocusModel, point, brand());
    const auto text = FocusPosition::positionText(m_currentFocusModel, brand());
    if (!text) {
        // No camera space yet (or a camera without positions): no command,
        // and the camera's frame comes back.
        m_setupFocusView = true;
        return;
    }
    m_zoom->moveTo(*text, [this] {
        if (ZUNODefaults::liveViewZoom() > 0)
            return;
        m_autofocus->run([this] {
            m_needUseSavedFocusPoint = false;
            m_setupFocusView = true;
        });
    });
}

void CaptureViewController::socketFocusPositionWithPoint(QPointF point, long zoom) {
    m_currentFocusModel.appFocusPos =
        FocusPosition::appFocusPos(m_currentFocusModel, point, brand());
    const auto text = FocusPosition::positionText(m_currentFocusModel, brand());
    if (!text)
        return;
    m_zoom->zoomInAt(*text, zoom);
}

void CaptureViewController::doubleClick(long step, QPointF point) {
    if (!isActivating())
        return;
    // Back out, or deeper in on the area already zoomed (a point of the
    // zoomed picture is no point of the whole frame).
    if (step <= 0 || ZUNODefaults::liveViewZoom() > 0) {
        setLiveViewZoom(step);
        return;
    }
    const FocusGeometry g = focusGeometry();
    m_needUseSavedFocusPoint = true;
    const QPointF picturePoint = g.convertTouchPointToRealPoint(point);
    // Remember the frame's centre so that it comes back where it is shown.
    const QRectF shown = m_liveView->eventImageView()->focusView()->geometry();
    const QSizeF overlay = g.overlay();
    QPointF up(shown.center().x(), overlay.height() - shown.center().y());
    if (g.quarterTurn())
        up = QPointF(overlay.width() - up.x(), overlay.height() - up.y());
    m_savedFocusPoint = g.convertTouchPointToRealPoint(up);
    m_liveView->scaleView()->setDownPoint(picturePoint * FocusGeometry::kNavigatorScale);
    socketFocusPositionWithPoint(picturePoint, step);
    m_liveView->scaleView()->hideScaleFocusViewForAWhile();
}

void CaptureViewController::navigatorClick(QPointF point) {
    if (!isActivating())
        return;
    // The navigator stands for the whole overlay at 0.3 of its size.
    const QPointF onOverlay = point / FocusGeometry::kNavigatorScale;
    socketFocusPositionWithPoint(focusGeometry().convertTouchPointToRealPoint(onOverlay));
}

void CaptureViewController::autoFocusButtonAction() {
    if (ZUNODefaults::liveViewZoom() <= 0 && m_needUseSavedFocusPoint) {
        socketFocusPositionWithPoint(m_savedFocusPoint);
        return; // the focus move sends autofocus when it completes
    }
    if (ZUNODefaults::liveViewZoom() > 0)
        m_needUseSavedFocusPoint = false;
    m_autofocus->run();
}

// --- Manual focus ------------------------------------------------------------

QStringList CaptureViewController::focusingDevices() {
    QMutexLocker lock(&devicesMutex());
    return devices();
}

void CaptureViewController::setFocusingDevices(const QStringList& models) {
    QMutexLocker lock(&devicesMutex());
    devices() = models;
}

void CaptureViewController::nearerButtonAction() {
    manualFocus(true);
}

void CaptureViewController::farerButtonAction() {
    manualFocus(false);
}

void CaptureViewController::manualFocus(bool nearer) {
    m_focusDrive->setLensZoomModels(focusingDevices());
    m_focusDrive->drive(nearer);
}
