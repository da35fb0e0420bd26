#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class ExifView;
class QParallelAnimationGroup;
class QToolButton;
class ZUNOFileManager;

// The EXIF window: one page per selected file, the arrows (and the Left and
// Right keys) slide to the previous or next file; Escape closes. It stays
// above the album's window. Both arrows are off while a slide runs, so a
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

signals:
    void exifWindowWillClose();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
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
};
