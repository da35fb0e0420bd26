#include "screens/capture/HistogramPanelView.h"

#include "screens/capture/PeakingOverlayView.h"

HistogramPanelView::HistogramPanelView(Mode mode, QWidget* parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_background(new PeakingOverlayView(this))
    , m_luma(new PeakingOverlayView(this)) {
    setObjectName(mode == Mode::Live ? QStringLiteral("histogramView")
                                     : QStringLiteral("reviewHistogramView"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_luma->setObjectName(QStringLiteral("histLumaView"));
    const char* names[4] = {"histRedView", "histGreenView", "histBlueView", "histSeparateView"};
    for (int i = 0; i < 4; ++i) {
        m_strips[i] = new PeakingOverlayView(this);
        m_strips[i]->setObjectName(QLatin1String(names[i]));
    }
    // Only sets sizes and visibility for a start; an invalid area has width -1, so a live panel
    // sits at x = -100 until a real layout.
    layoutIn(QSize(), 0);
}

QString HistogramPanelView::backgroundName() const {
    return m_colorSpace == 2 ? QStringLiteral("ico_histogram_separate_bg")
                             : QStringLiteral("ico_histogram_luma_bg");
}

void HistogramPanelView::showResult(const AnalysisResult& result, qint64 colorSpace) {
    m_strips[0]->setImage(result.histRed);
    m_strips[1]->setImage(result.histGreen);
    m_strips[2]->setImage(result.histBlue);
    m_strips[3]->setImage(result.histWhite);
    // The live panel combines only for colour space 1; the review panel for
    // any colour space but luma.
    const bool combined = m_mode == Mode::Live ? colorSpace == 1 : colorSpace != 0;
    // Set even while the strips are showing, since visibility is layoutIn's business.
    m_luma->setImage(combined ? result.hist : result.histWhite);
}

void HistogramPanelView::layoutIn(QSize area, qint64 colorSpace) {
    m_colorSpace = colorSpace;
    const bool separate = colorSpace == 2;
    // The live panel follows the area: a fifth of its width, within sizes
    // that stay readable and leave the picture seen.
    const int liveWidth = qBound(180, area.width() / 5, 360);
    const int liveStrip = liveWidth / 4; // one colour of the separate panel
    const int width = m_mode == Mode::Live ? liveWidth : 126;
    const int height =
        m_mode == Mode::Live ? (separate ? 4 * liveStrip : liveWidth / 2) : (separate ? 168 : 84);
    if (m_mode == Mode::Live)
        setGeometry(area.width() - 10 - width, 10, width, height);
    else
        setGeometry(area.width() - 30 - width, 30, width, height);
    m_background->setGeometry(0, 0, width, height);
    m_background->setImageName(backgroundName());
    m_luma->setVisible(!separate);
    m_luma->setGeometry(0, 0, width, height);
    for (int i = 0; i < 4; ++i) {
        m_strips[i]->setVisible(separate);
        if (m_mode == Mode::Live) // 1 point apart, red on top
            m_strips[i]->setGeometry(0, i * liveStrip, width, liveStrip - 1);
        else // a quarter each, red on top, luma at the bottom
            m_strips[i]->setGeometry(0, i * height / 4, width, height / 4);
    }
}
