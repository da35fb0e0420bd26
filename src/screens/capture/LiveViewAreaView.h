#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

// The live-view area (`liveView`): the current frame scaled to fit, centred,
// or the placeholder picture while there is none. The overlays are its
// children, kept over the displayed picture by the workspace.
class LiveViewAreaView : public QWidget {
    Q_OBJECT
public:
    explicit LiveViewAreaView(QWidget* parent = nullptr);

    // `instead`, when given, is painted in place of the frame (false colour,
    // the frame under a reference picture); image() stays the frame itself.
    void setFrame(const QImage& frame, quint64 number, const QImage& instead = QImage());
    // "ico_preview_default", or the picture of a file (a reviewed capture).
    void showPlaceholder(const QString& localPath = QString());
    // A decoded picture (a reviewed capture at full size) in place of frames.
    void showStill(const QImage& still);
    // A child with this property set, while shown, hides the placeholder
    // picture behind it (a program panel over the area).
    static constexpr const char* kCoveringPanel = "coversPlaceholder";
    const QImage& still() const { return m_still; }

    const QImage& image() const { return m_frame; }
    // What is painted for the frame.
    const QImage& shownImage() const { return m_instead.isNull() ? m_frame : m_instead; }
    bool hasFrame() const { return !m_frame.isNull(); }
    quint64 frameNumber() const { return m_number; }
    // Where the picture lands, in this view's coordinates.
    QRectF pictureRect() const;

signals:
    void resized();
    // The frame of that number has been painted.
    void framePainted(quint64 number);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage m_frame;
    QImage m_instead;
    quint64 m_number = 0;
    quint64 m_paintedNumber = 0;
    QImage m_still;     // a reviewed capture shown instead of the placeholder
    QPixmap m_rendered; // the placeholder at the current size
};
