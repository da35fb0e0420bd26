#pragma once

#include <QObject>

class HistogramPanelView;
class LiveViewPane;
class QImage;
class QLabel;
class QString;
class QWidget;
class StopwatchLabel;

// What shows over the reviewed picture: its title, its EXIF details, its
// histogram, and the blinking recording badge with its stopwatch while a
// time exposure or a movie runs. The views are the pane's children (they
// sit over the picture among its overlays) and stay hidden until wanted.
class ReviewOverlay : public QObject {
    Q_OBJECT
public:
    explicit ReviewOverlay(LiveViewPane* pane);

    QLabel* captureTitle() const { return m_captureTitle; }
    QLabel* detailLabel() const { return m_detailLabel; }
    HistogramPanelView* histogram() const { return m_histogram; }
    QWidget* recordView() const { return m_recordView; }
    StopwatchLabel* timerLabel() const { return m_timerLabel; }

    // A review opens: no details until its file is read, and its title.
    void clearDetail();
    void showTitle(const QString& title);
    // The details read with the full-size picture, shown when wanted.
    void setDetail(const QString& detail);
    void setDetailShown(bool shown);
    // The drawer's histogram switch.
    void setHistogramWanted(bool wanted);
    bool histogramWanted() const;
    // The histogram of `picture`; false (and hidden) when there is none.
    bool showHistogramOf(QImage picture);
    void hideHistogram();
    // The review closes.
    void hideReview();
    // Over the picture's corners, above the pane's other overlays.
    void place();

    void showRecordBadge();
    void hideRecordBadge();

private:
    LiveViewPane* m_pane;
    QLabel* m_captureTitle = nullptr;
    QLabel* m_detailLabel = nullptr;
    HistogramPanelView* m_histogram = nullptr;
    QWidget* m_recordView = nullptr;
    StopwatchLabel* m_timerLabel = nullptr;
};
