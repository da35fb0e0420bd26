/*
 * Builds and drives the labels, the histogram panel and the recording badge laid over a reviewed
 * picture. The constructor makes them all hidden, as children of the pane; the show and set
 * methods then fill them and switch their visibility. place() positions the title, the details and
 * the histogram from the sizes they have when it is called, so it has to follow a change of text
 * or layout. The recording badge stands apart from this and is placed by showRecordBadge().
 */
#include "screens/capture/ReviewOverlay.h"

#include "base/ZUNODefaults.h"
#include "capture/LiveViewAnalysis.h"
#include "screens/capture/HistogramPanelView.h"
#include "screens/capture/LiveViewPane.h"
#include "widgets/StopwatchLabel.h"
#include "widgets/ZunoIcons.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {
constexpr QSize kRecordViewSize(180, 92);
constexpr int kRecordViewTop = 30;
constexpr int kReviewHistogramInset = 30;
} // namespace

ReviewOverlay::ReviewOverlay(LiveViewPane* pane)
    : QObject(pane)
    , m_pane(pane) {
    m_captureTitle = new QLabel(pane);
    m_captureTitle->setObjectName(QStringLiteral("captureTitle"));
    m_captureTitle->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: rgba(0,0,0,128); padding: 2px 6px; }"));
    m_captureTitle->hide();
    m_detailLabel = new QLabel(pane);
    m_detailLabel->setObjectName(QStringLiteral("pictureDetail"));
    m_detailLabel->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: rgba(0,0,0,150); padding: 6px; }"));
    m_detailLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_detailLabel->hide();
    m_histogram = new HistogramPanelView(HistogramPanelView::Mode::Review, pane);
    m_histogram->setObjectName(QStringLiteral("reviewHistogram"));
    m_histogram->hide();

    m_recordView = new QWidget(pane);
    m_recordView->setObjectName(QStringLiteral("recordView"));
    m_recordView->setFixedSize(kRecordViewSize);
    auto* badge = new QVBoxLayout(m_recordView);
    badge->setContentsMargins(0, 0, 0, 0);
    auto* picture = new QLabel(m_recordView);
    picture->setObjectName(QStringLiteral("recordImageView"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(ZunoIcons::icon(QStringLiteral("ico_record_badge")).pixmap(QSize(48, 48)));
    auto* effect = new QGraphicsOpacityEffect(picture);
    picture->setGraphicsEffect(effect);
    // Owned by the badge and given a fixed object name, because showRecordBadge() and
    // hideRecordBadge() find it by that name; renaming it here alone would silently stop the
    // blinking.
    auto* blink = new QPropertyAnimation(effect, "opacity", m_recordView);
    blink->setObjectName(QStringLiteral("recordBlink"));
    blink->setDuration(1000);
    blink->setKeyValueAt(0, 1.0);
    blink->setKeyValueAt(0.5, 0.0);
    blink->setKeyValueAt(1, 1.0);
    // The easing bends the time before the key values are looked up: at 500 ms the progress is
    // 0.25 and the opacity still 0.5, and the icon is fully gone only at about 707 ms.
    blink->setEasingCurve(QEasingCurve::InQuad);
    blink->setLoopCount(-1);
    m_timerLabel = new StopwatchLabel(m_recordView);
    m_timerLabel->setObjectName(QStringLiteral("timerLabel"));
    m_timerLabel->setAlignment(Qt::AlignCenter);
    m_timerLabel->setStyleSheet(QStringLiteral(
        "QLabel { color: white; background: rgba(0,0,0,128); font: bold 18px; padding: 2px; }"));
    badge->addWidget(picture, 1);
    badge->addWidget(m_timerLabel);
    m_recordView->hide();
}

void ReviewOverlay::clearDetail() {
    m_detailLabel->clear();
    m_detailLabel->hide();
}

void ReviewOverlay::showTitle(const QString& title) {
    m_captureTitle->setText(title);
    m_captureTitle->adjustSize();
    m_captureTitle->show();
}

void ReviewOverlay::setDetail(const QString& detail) {
    if (!detail.isEmpty())
        m_detailLabel->setText(detail);
    m_detailLabel->adjustSize();
    // An unset EXIF preference counts as 0 and hides the details. The text stays in the label, so
    // setDetailShown() can still reveal it.
    m_detailLabel->setVisible(!detail.isEmpty() && ZUNODefaults::exif().value_or(0) != 0);
}

void ReviewOverlay::setDetailShown(bool shown) {
    m_detailLabel->setVisible(shown && !m_detailLabel->text().isEmpty());
}

void ReviewOverlay::setHistogramWanted(bool wanted) {
    // Only records the wish, as a dynamic property of the panel, and leaves its visibility alone.
    // Until the first call the property is unset and reads as false.
    m_histogram->setProperty("isShowingHistogram", wanted);
}

bool ReviewOverlay::histogramWanted() const {
    return m_histogram->property("isShowingHistogram").toBool();
}

// Taken by value, so the reduced copy can replace it without touching the caller's image. A
// picture of 4224 x 2816 becomes 1056 x 704, about 743,000 pixels instead of 11.9 million.
bool ReviewOverlay::showHistogramOf(QImage picture) {
    if (picture.isNull()) {
        m_histogram->hide();
        return false;
    }
    // The histogram's shape needs no more than a frame's worth of pixels.
    if (picture.width() > 1056)
        picture = picture.scaledToWidth(1056, Qt::FastTransformation);
    AnalysisNeeds needs;
    needs.histogram = true;
    // Read once, so the panel's layout and its drawing use the same colour space.
    const qint64 colorSpace = ZUNODefaults::colorSpace();
    const AnalysisResult result = LiveViewAnalysis::analyse(picture, 0, needs);
    m_histogram->layoutIn(m_pane->size(), colorSpace);
    m_histogram->showResult(result, colorSpace);
    m_histogram->show();
    return true;
}

void ReviewOverlay::hideHistogram() {
    m_histogram->hide();
}

void ReviewOverlay::hideReview() {
    m_captureTitle->hide();
    m_detailLabel->hide();
    m_histogram->hide();
}

void ReviewOverlay::place() {
    const QRect picture = m_pane->pictureRect().toAlignedRect();
    // The title moves first, since the details take their top from its new bottom edge.
    m_captureTitle->move(picture.left() + 10, picture.top() + 10);
    // Under the title, clear of the drawer along the bottom edge.
    m_detailLabel->move(picture.left() + 10, m_captureTitle->geometry().bottom() + 6);
    // QRect::right() is the last column inside: for a picture 900 wide at x 0 it is 899, so a
    // panel 200 wide lands at x 669.
    m_histogram->move(picture.right() - m_histogram->width() - kReviewHistogramInset,
                      picture.top() + kReviewHistogramInset);
    m_captureTitle->raise();
    m_detailLabel->raise();
    m_histogram->raise();
}

void ReviewOverlay::showRecordBadge() {
    // Centred on the pane, not on the picture: in a pane 800 wide the badge, 180 wide, starts at x
    // 310.
    m_recordView->move((m_pane->width() - m_recordView->width()) / 2, kRecordViewTop);
    m_recordView->show();
    m_recordView->raise();
    m_timerLabel->reset();
    m_timerLabel->start();
    if (auto* blink = m_recordView->findChild<QPropertyAnimation*>(QStringLiteral("recordBlink")))
        blink->start();
}

void ReviewOverlay::hideRecordBadge() {
    m_timerLabel->stop();
    // The blink loops without end and would go on running behind a hidden badge.
    if (auto* blink = m_recordView->findChild<QPropertyAnimation*>(QStringLiteral("recordBlink")))
        blink->stop();
    m_recordView->hide();
}
