/*
 * Paints the reduced picture with a white border and places a child focus frame over it whenever a
 * focus model yields a geometry. A flag set for a second by hideScaleFocusViewForAWhile keeps the
 * frame hidden whatever the model says. Left presses are stored and reported at once, on press
 * rather than release.
 */
#include "screens/capture/ZUNOScaleView.h"

#include "screens/capture/PeakingOverlayView.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
QString focusImage(qint64 status, const QString& current) {
    switch (status) {
    case 0:
        return QStringLiteral("icon_focus_block_white");
    case 1:
        return QStringLiteral("icon_focus_block_red");
    case 2:
        return QStringLiteral("icon_focus_block_green");
    default:
        // An unknown status keeps the image already in use; white serves when there is none yet.
        return current.isEmpty() ? QStringLiteral("icon_focus_block_white") : current;
    }
}
} // namespace

ZUNOScaleView::ZUNOScaleView(QWidget* parent)
    : QWidget(parent)
    , m_frame(new PeakingOverlayView(this)) {
    setObjectName(QStringLiteral("scaleView"));
    setCursor(Qt::PointingHandCursor);
    m_frame->setObjectName(QStringLiteral("scaleFocusView"));
    m_frame->hide();
    m_unhide.setSingleShot(true);
    m_unhide.setInterval(1000);
    connect(&m_unhide, &QTimer::timeout, this, [this] {
        // Only the flag is cleared here: the frame itself comes back with the next model that
        // yields a geometry.
        m_hideFrame = false;
        update();
    });
}

void ZUNOScaleView::setScaleFocusViewWithModel(const FocusModel& model, FocusGeometry::Brand brand,
                                               bool mirror, qint64 rotate) {
    const auto frame = FocusGeometry::navigatorFrame(model, size(), brand, mirror, rotate);
    m_frame->setImageName(focusImage(model.focusStatus, m_frame->imageName()));
    if (frame)
        m_frame->setGeometry(frame->toAlignedRect());
    m_frame->setVisible(frame && !m_hideFrame);
}

void ZUNOScaleView::hideScaleFocusViewForAWhile() {
    m_hideFrame = true;
    m_frame->hide();
    // Starting a running timer begins the second again, so repeated calls extend the hiding.
    m_unhide.start();
}

void ZUNOScaleView::setPicture(const QImage& picture) {
    m_picture = picture;
    if (isVisible())
        update();
}

void ZUNOScaleView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0.4f, 0.4f, 0.4f, 0.7f));
    if (!m_picture.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), m_picture);
    }
    painter.setPen(QPen(Qt::white, 2));
    // Moved in by half the pen's width, so that the whole 2-wide stroke falls inside the widget.
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

void ZUNOScaleView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    m_downPoint = event->position();
    emit mouseEnded(m_downPoint);
}
