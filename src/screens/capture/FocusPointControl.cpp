/*
 * Turns clicks over live view into focus moves, autofocus runs and zoom steps, and draws the focus
 * frame or the navigator to match. Models arrive through frameShown(), and setupFocusView() keeps
 * the latest one, from which the position commands are built. A click becomes a picture point
 * through FocusGeometry, then a position text through FocusPosition, which LiveViewZoom receives.
 * Two flags steer the drawing: m_setupFocusView lets shown frames redraw the focus frame, and
 * m_needUseSavedFocusPoint puts the point remembered before zooming in place of the camera's.
 */
#include "screens/capture/FocusPointControl.h"

#include "base/ZUNODefaults.h"
#include "capture/Autofocus.h"
#include "capture/LiveViewSession.h"
#include "capture/LiveViewZoom.h"
#include "link/table/CameraConfigModel.h"
#include "screens/capture/LiveViewPane.h"
#include "screens/capture/PeakingOverlayView.h"
#include "screens/capture/ZUNOImageView.h"
#include "screens/capture/ZUNOScaleView.h"

namespace {
// The frame a focus rectangle in upward overlay coordinates takes on screen.
QRect downward(const QRectF& upward, double height) {
    // Upward y is the lower edge measured from the bottom, so the top on screen is the height less
    // y and less the rectangle's own height: with height 400, y 100 and a rectangle 50 high, 400 -
    // 100 - 50 = 250. Rounding goes outward to whole pixels.
    return QRectF(upward.x(), height - upward.y() - upward.height(), upward.width(),
                  upward.height())
        .toAlignedRect();
}
} // namespace

FocusPointControl::FocusPointControl(LiveViewPane* pane, const LiveViewSession& session,
                                     LiveViewZoom& zoom, Autofocus& autofocus, QObject* parent)
    : QObject(parent)
    , m_pane(pane)
    , m_session(session)
    , m_zoom(zoom)
    , m_autofocus(autofocus) {
    connect(pane->eventImageView(), &ZUNOImageView::mouseEnded, this,
            &FocusPointControl::singleClick);
    connect(pane->eventImageView(), &ZUNOImageView::doubleClicked, this,
            &FocusPointControl::doubleClick);
    connect(pane->scaleView(), &ZUNOScaleView::mouseEnded, this,
            &FocusPointControl::navigatorClick);
}

FocusGeometry::Brand FocusPointControl::brand() {
    if (CameraConfigModel::isCanon())
        return FocusGeometry::Brand::Canon;
    if (CameraConfigModel::isNikon())
        return FocusGeometry::Brand::Nikon;
    return FocusGeometry::Brand::Other;
}

QPointF FocusPointControl::focusCentreIn(QSizeF picture) const {
    const auto frame = FocusGeometry::navigatorFrame(
        m_currentFocusModel, picture, brand(), ZUNODefaults::mirror(), ZUNODefaults::rotate());
    // The empty check also keeps the division below from a zero width or height.
    if (!frame || picture.isEmpty())
        return {0.5, 0.5};
    return {frame->center().x() / picture.width(), frame->center().y() / picture.height()};
}

FocusGeometry FocusPointControl::focusGeometry() const {
    return FocusGeometry(QSizeF(m_pane->eventImageView()->size()), ZUNODefaults::mirror(),
                         ZUNODefaults::rotate());
}

void FocusPointControl::frameShown(const FocusModel& model) {
    if (m_setupFocusView)
        setupFocusView(model);
}

// Does not look at m_setupFocusView: that test is in frameShown(), so a direct call redraws even
// while a clicked point waits for its move.
void FocusPointControl::setupFocusView(const FocusModel& model) {
    if (!m_session.isActivating())
        return;
    const FocusGeometry g = focusGeometry();
    // The model was made for the view size sent with its request; the
    // overlay may have changed since (the first frames, a resize, a turn).
    m_currentFocusModel = model;
    m_currentFocusModel.appViewSize =
        FocusModel::appViewSizeFor(g.overlay(), ZUNODefaults::rotate());
    PeakingOverlayView* frame = m_pane->eventImageView()->focusView();
    // Zoomed in, the navigator takes over and the frame on the picture is hidden; the end of this
    // method does the reverse, so a completed pass leaves one of the two showing.
    if (ZUNODefaults::liveViewZoom() > 0) {
        frame->hide();
        m_pane->scaleView()->show();
        m_pane->scaleView()->raise();
        m_pane->scaleView()->setScaleFocusViewWithModel(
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
        // Without a place for the frame nothing is touched: it keeps its picture, position and
        // visibility, and so does the navigator.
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
        // An unlisted status keeps the picture set before, while the frame still moves to its new
        // place.
        default:
            break;
        }
        frame->setGeometry(downward(*placed, height));
    }
    frame->show();
    m_pane->scaleView()->hide();
}

void FocusPointControl::showUserFrame(QPointF centre) {
    PeakingOverlayView* frame = m_pane->eventImageView()->focusView();
    QRectF rect(0, 0, FocusGeometry::kUserFrameSize, FocusGeometry::kUserFrameSize);
    rect.moveCenter(centre);
    frame->setImageName(QStringLiteral("icon_focus_block_white"));
    frame->setGeometry(rect.toAlignedRect());
    frame->show();
}

void FocusPointControl::singleClick(QPointF point) {
    if (!m_session.isActivating())
        return;
    // Cleared before the move is asked for: from here frameShown() stops redrawing, otherwise the
    // next camera frame would pull the white frame away from the clicked point.
    m_setupFocusView = false;
    showUserFrame(point);
    socketFocusPositionWithPoint(focusGeometry().convertTouchPointToRealPoint(point));
}

void FocusPointControl::socketFocusPositionWithPoint(QPointF point) {
    // The text is built straight from the model just changed, because the next setupFocusView()
    // replaces the whole model, this position included.
    m_currentFocusModel.appFocusPos =
        FocusPosition::appFocusPos(m_currentFocusModel, point, brand());
    const auto text = FocusPosition::positionText(m_currentFocusModel, brand());
    if (!text) {
        // No camera space yet (or a camera without positions): no command,
        // and the camera's frame comes back.
        m_setupFocusView = true;
        return;
    }
    // The zoom is read when the move completes, not when it is asked for. At no zoom autofocus
    // follows, and its callback drops the saved point and lets the camera's frame return, so a
    // clicked white frame stands until focusing is done.
    m_zoom.moveTo(*text, [this] {
        if (ZUNODefaults::liveViewZoom() > 0)
            return;
        m_autofocus.run([this] {
            m_needUseSavedFocusPoint = false;
            m_setupFocusView = true;
        });
    });
}

// The zooming variant starts no autofocus and leaves both drawing flags as they are.
void FocusPointControl::socketFocusPositionWithPoint(QPointF point, long zoom) {
    m_currentFocusModel.appFocusPos =
        FocusPosition::appFocusPos(m_currentFocusModel, point, brand());
    const auto text = FocusPosition::positionText(m_currentFocusModel, brand());
    if (!text)
        return;
    m_zoom.zoomInAt(*text, zoom);
}

void FocusPointControl::doubleClick(long step, QPointF point) {
    if (!m_session.isActivating())
        return;
    // Back out, or deeper in on the area already zoomed (a point of the
    // zoomed picture is no point of the whole frame).
    if (step <= 0 || ZUNODefaults::liveViewZoom() > 0) {
        m_zoom.setStep(step);
        return;
    }
    const FocusGeometry g = focusGeometry();
    // While zoomed in this flag has no effect on drawing; once the zoom is back at 0,
    // setupFocusView() draws the saved point instead of the camera's frame.
    m_needUseSavedFocusPoint = true;
    const QPointF picturePoint = g.convertTouchPointToRealPoint(point);
    // Remember the frame's centre so that it comes back where it is shown.
    const QRectF shown = m_pane->eventImageView()->focusView()->geometry();
    const QSizeF overlay = g.overlay();
    // Widget y grows downward, so it is flipped first: a centre at (150, 100) in a 600 by 400
    // overlay becomes (150, 300). A quarter turn then mirrors both axes, giving (450, 100).
    QPointF up(shown.center().x(), overlay.height() - shown.center().y());
    if (g.quarterTurn())
        up = QPointF(overlay.width() - up.x(), overlay.height() - up.y());
    m_savedFocusPoint = g.convertTouchPointToRealPoint(up);
    // The navigator is 0.3 of the overlay's size, so the point (200, 100) is marked at (60, 30);
    // navigatorClick() divides by the same factor to get back.
    m_pane->scaleView()->setDownPoint(picturePoint * FocusGeometry::kNavigatorScale);
    socketFocusPositionWithPoint(picturePoint, step);
    m_pane->scaleView()->hideScaleFocusViewForAWhile();
}

void FocusPointControl::navigatorClick(QPointF point) {
    if (!m_session.isActivating())
        return;
    // The navigator stands for the whole overlay at 0.3 of its size.
    const QPointF onOverlay = point / FocusGeometry::kNavigatorScale;
    socketFocusPositionWithPoint(focusGeometry().convertTouchPointToRealPoint(onOverlay));
}

// Zoomed out with a saved point pending, the focus first has to move there. Zoomed in, autofocus
// runs on the area in view and the saved point is given up, so zooming out later shows the
// camera's own frame.
void FocusPointControl::autoFocusButtonAction() {
    if (ZUNODefaults::liveViewZoom() <= 0 && m_needUseSavedFocusPoint) {
        socketFocusPositionWithPoint(m_savedFocusPoint);
        return; // the focus move sends autofocus when it completes
    }
    if (ZUNODefaults::liveViewZoom() > 0)
        m_needUseSavedFocusPoint = false;
    m_autofocus.run();
}
