#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class ExifView;
class QParallelAnimationGroup;
class QToolButton;
class ZUNOFileManager;

// The EXIF window: one page per selected file, the arrows (and the Left and
// Right keys, wherever the focus is inside the window) slide to the previous
// or next file; Escape closes. It stays above the album's window and opens
// beside it, on the screen. Both arrows are off while a slide runs, so a
// slide never starts from a page still moving.
class ExifWindowController : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlideMs = 500;

    ExifWindowController(const QStringList& remotePaths, ZUNOFileManager& files,
                         QWidget* parent = nullptr);

    const QStringList& remotePaths() const { return m_remotePaths; }
    int currentIndex() const { return m_currentIndex; }
    ExifView* currentView() const { return m_currentView; }
    QToolButton* leftButton() const { return m_leftButton; }
    QToolButton* rightButton() const { return m_rightButton; }
    bool isSliding() const;

    void leftButtonClickAction();
    void rightButtonClickAction();
    // Beside the album's window, wholly on that window's screen.
    void placeBesideParent();

signals:
    void exifWindowWillClose();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchKeysOf(QWidget* widget);
    // True when `event` was one of the window's own keys.
    bool handleKey(QKeyEvent* event);
    void move(int step);
    void slideEnded();
    void placeArrows();

    QStringList m_remotePaths;
    int m_currentIndex = 0;
    ExifView* m_exifView1;
    ExifView* m_exifView2;
    ExifView* m_currentView;
    QToolButton* m_leftButton;
    QToolButton* m_rightButton;
    QPointer<QParallelAnimationGroup> m_slide;
    bool m_placed = false;
};
