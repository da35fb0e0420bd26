/*
 * Pages through a list of files with two ExifViews that take turns: one is in view while the other
 * waits hidden. Arrow buttons and arrow keys both end in move(), which loads the next file into
 * the hidden page, slides both pages and makes the incoming one current. The arrows stay disabled
 * until slideEnded() hides the old page and sets them again from the index. Key presses reach
 * handleKey() through an event filter on the child widgets or through the window's own
 * keyPressEvent().
 */
#include "screens/album/ExifWindowController.h"

#include "screens/album/ExifView.h"
#include "widgets/WindowPlacement.h"
#include "widgets/ZunoIcons.h"
#include "widgets/ZunoTexts.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>
#include <QToolButton>

namespace {
const QColor kWindowColor(33, 42, 49);

// A tool window is announced as a plain pane by default; assistive
// technology should meet it as a window with its title.
QAccessibleInterface* exifWindowAccessible(const QString& className, QObject* object) {
    // Qt puts objects of other classes to this factory too, and nullptr leaves those to their
    // usual interfaces. The match is by class name, so renaming the class means changing this
    // string.
    if (className != QLatin1String("ExifWindowController") || !object || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}
constexpr int kArrowExtent = 40;
} // namespace

ExifWindowController::ExifWindowController(const QStringList& remotePaths, ZUNOFileManager& files,
                                           QWidget* parent)
    : QWidget(parent, Qt::Tool)
    , m_remotePaths(remotePaths)
    , m_exifView1(new ExifView(files, this))
    , m_exifView2(new ExifView(files, this))
    , m_currentView(m_exifView1)
    , m_leftButton(new QToolButton(this))
    , m_rightButton(new QToolButton(this)) {
    // A static initialiser runs once per process, so the factory is registered with the first
    // window and not again for later ones.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(exifWindowAccessible);
        return true;
    }();
    (void)accessibleInstalled;
    setObjectName(QStringLiteral("exifWindow"));
    // Closing destroys the window together with its pages, so whoever keeps a pointer to it needs
    // a guarded one, like the QPointer in AlbumViewController.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ZunoTexts::localized("EXIF Window Title"));
    setFixedSize(ExifView::kPageSize);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, kWindowColor);
    setPalette(background);

    m_exifView1->setObjectName(QStringLiteral("exifView1"));
    m_exifView2->setObjectName(QStringLiteral("exifView2"));
    m_exifView1->move(0, 0);
    m_exifView2->hide();
    for (auto [button, name, icon, title] :
         {std::tuple{m_leftButton, "leftButton", "ico_exif_left", "EXIF Previous"},
          std::tuple{m_rightButton, "rightButton", "ico_exif_right", "EXIF Next"}}) {
        button->setObjectName(QString::fromLatin1(name));
        button->setToolTip(ZunoTexts::localized(title));
        button->setAccessibleName(button->toolTip());
        button->setIcon(ZunoIcons::icon(QString::fromLatin1(icon)));
        button->setIconSize(QSize(kArrowExtent - 8, kArrowExtent - 8));
        button->setFixedSize(kArrowExtent, kArrowExtent);
        button->setAutoRaise(true);
        // Without focus of their own, the arrows leave it where it was when they are clicked or
        // disabled.
        button->setFocusPolicy(Qt::NoFocus);
    }
    connect(m_leftButton, &QToolButton::clicked, this,
            &ExifWindowController::leftButtonClickAction);
    connect(m_rightButton, &QToolButton::clicked, this,
            &ExifWindowController::rightButtonClickAction);
    placeArrows();

    // The first file has nothing to its left. With a single file both arrows stay hidden, and with
    // an empty list nothing is loaded either.
    m_leftButton->setEnabled(false);
    m_rightButton->setEnabled(m_remotePaths.size() > 1);
    m_leftButton->setVisible(m_remotePaths.size() > 1);
    m_rightButton->setVisible(m_remotePaths.size() > 1);
    if (!m_remotePaths.isEmpty())
        m_exifView1->setRemotePath(m_remotePaths.first());
    // The page's text box takes the focus on a click and would eat the arrow
    // keys for its own scrolling: the window looks at them first.
    watchKeysOf(this);
}

void ExifWindowController::watchKeysOf(QWidget* widget) {
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        // A widget can be met more than once; it must end up with one filter, or a single key
        // press would be handled twice.
        child->removeEventFilter(this);
        child->installEventFilter(this);
    }
}

bool ExifWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded) {
        // Widgets a page adds later are watched too.
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
            child->installEventFilter(this);
            // A widget may arrive with children already inside it, and those raise no event here
            // of their own.
            watchKeysOf(child);
        }
    } else if (event->type() == QEvent::KeyPress) {
        // Returning true keeps the key from the focused widget. Keys that handleKey() declines,
        // such as Ctrl+C in the text box, go on to it as usual.
        if (handleKey(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ExifWindowController::placeBesideParent() {
    QWidget* anchor = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen* screen = anchor ? anchor->screen() : this->screen();
    if (!screen)
        return;
    // The frame's extra size is known once the window manager framed it;
    // before that the window's own size is the best guess.
    const QSize frame = frameGeometry().size().expandedTo(size());
    const QRect anchorFrame =
        anchor ? anchor->frameGeometry() : QRect(screen->availableGeometry().topLeft(), QSize());
    // The qualifier is needed because this class's own move(int) hides QWidget::move().
    QWidget::move(WindowPlacement::beside(anchorFrame, frame, screen->availableGeometry()));
}

void ExifWindowController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Placed on the first show only, so a window that is hidden and shown again stays where the
    // user put it.
    if (!m_placed) {
        m_placed = true;
        placeBesideParent();
    }
}

bool ExifWindowController::isSliding() const {
    // The group deletes itself when it stops, so this test relies on m_slide becoming null along
    // with it.
    return m_slide && m_slide->state() == QAbstractAnimation::Running;
}

void ExifWindowController::placeArrows() {
    // Beside the picture, clear of the values.
    const int y = ExifView::kPictureTop + ExifView::kPictureSize.height() / 2 - kArrowExtent / 2;
    m_leftButton->move(6, y);
    m_rightButton->move(width() - kArrowExtent - 6, y);
    m_leftButton->raise();
    m_rightButton->raise();
}

void ExifWindowController::leftButtonClickAction() {
    move(-1);
}

void ExifWindowController::rightButtonClickAction() {
    move(+1);
}

void ExifWindowController::move(int step) {
    const int next = m_currentIndex + step;
    // A step during a slide is dropped, not queued, because both pages are in use then. So is a
    // step past either end: with three files, +1 from index 2 gives 3 and returns.
    if (isSliding() || next < 0 || next >= m_remotePaths.size())
        return;
    m_leftButton->setEnabled(false);
    m_rightButton->setEnabled(false);
    m_currentIndex = next;

    ExifView* leaving = m_currentView;
    ExifView* coming = leaving == m_exifView1 ? m_exifView2 : m_exifView1;
    const int width = ExifView::kPageSize.width();
    // Moving right: the page leaves to the left and the next comes from the
    // right; moving left the other way round.
    const int offset = step > 0 ? width : -width;
    coming->setRemotePath(m_remotePaths.at(m_currentIndex));
    coming->move(offset, 0);
    coming->show();
    leaving->show();

    auto* slide = new QParallelAnimationGroup(this);
    // To the right, offset is 400: the old page runs from 0 to -400 and the new one from 400 to 0.
    // To the left, offset is -400 and the old page runs from 0 to 400.
    for (auto [page, from, to] : {std::tuple{leaving, 0, -offset}, std::tuple{coming, offset, 0}}) {
        auto* animation = new QPropertyAnimation(page, "pos", slide);
        animation->setDuration(kSlideMs);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        animation->setStartValue(QPoint(from, 0));
        animation->setEndValue(QPoint(to, 0));
        slide->addAnimation(animation);
    }
    // Switched before the slide starts, because slideEnded() hides whichever page is not current.
    m_currentView = coming;
    connect(slide, &QAbstractAnimation::finished, this, &ExifWindowController::slideEnded);
    m_slide = slide;
    placeArrows();
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void ExifWindowController::slideEnded() {
    ExifView* other = m_currentView == m_exifView1 ? m_exifView2 : m_exifView1;
    other->hide();
    // The ends are worked out from the new index: with three files, index 1 enables both arrows
    // and index 2 only the left one.
    m_rightButton->setEnabled(m_currentIndex < m_remotePaths.size() - 1);
    m_leftButton->setEnabled(m_currentIndex > 0);
    m_leftButton->show();
    m_rightButton->show();
    placeArrows();
}

bool ExifWindowController::handleKey(QKeyEvent* event) {
    // Arrow keys on the keypad carry KeypadModifier, so that one is let through; a key with any
    // other modifier is left to the focused widget.
    if (event->modifiers() & ~Qt::KeypadModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Left:
        // An arrow key counts as handled even at the end of the list or during a slide, so the
        // text box does not scroll instead.
        if (m_leftButton->isEnabled() && m_leftButton->isVisible())
            leftButtonClickAction();
        return true;
    case Qt::Key_Right:
        if (m_rightButton->isEnabled() && m_rightButton->isVisible())
            rightButtonClickAction();
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    default:
        return false;
    }
}

void ExifWindowController::keyPressEvent(QKeyEvent* event) {
    // Serves the keys that arrive at the window itself, which watchKeysOf() does not filter.
    if (!handleKey(event))
        QWidget::keyPressEvent(event);
}

void ExifWindowController::closeEvent(QCloseEvent* event) {
    // Sent for Escape and for the title bar's close button alike, while the window and its pages
    // still exist for the receiver.
    emit exifWindowWillClose();
    QWidget::closeEvent(event);
}
