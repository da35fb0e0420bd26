#include "screens/capture/ProgramHost.h"

#include "programs/TimedBulbProgram.h"
#include "screens/capture/LiveViewAreaView.h"
#include "screens/programs/BracketingView.h"
#include "screens/programs/BulbView.h"
#include "screens/programs/FocusStackingView.h"
#include "screens/programs/ProgramPanelView.h"
#include "screens/programs/TimeLapseView.h"

#include <QMessageBox>

namespace {
template <class View> View* makePanel(QWidget* parent, const char* name) {
    auto* view = new View(parent);
    // The live-view area leaves out its placeholder picture behind it.
    view->setProperty(LiveViewAreaView::kCoveringPanel, true);
    view->setObjectName(QString::fromLatin1(name));
    // Outlined, so the panel reads as one over a dark live view.
    view->setCornerRadius(10);
    view->setBorderColor(QColor(255, 255, 255, 56));
    view->hide();
    return view;
}
} // namespace

ProgramHost::ProgramHost(QWidget* area, std::function<QWidget*()> quickMenu, QObject* parent)
    : QObject(parent)
    , m_area(area)
    , m_quickMenu(std::move(quickMenu)) {}

QWidget* ProgramHost::panel(FeatureModeTable::Panel panel) {
    using Panel = FeatureModeTable::Panel;
    switch (panel) {
    case Panel::QuickMenu:
        return m_quickMenu();
    case Panel::TimeLapse:
        if (!m_timeView)
            m_timeView = makePanel<TimeLapseView>(m_area, "timeView");
        return m_timeView;
    case Panel::FocusStacking:
        if (!m_focuStaView)
            m_focuStaView = makePanel<FocusStackingView>(m_area, "focuStaView");
        return m_focuStaView;
    case Panel::Bulb:
        if (!m_bulbView)
            m_bulbView = makePanel<BulbView>(m_area, "bulbView");
        return m_bulbView;
    case Panel::Bracketing:
        if (!m_braView)
            m_braView = makePanel<BracketingView>(m_area, "braView");
        return m_braView;
    case Panel::None:
        break;
    }
    return nullptr;
}

void ProgramHost::hideCurrent() {
    if (m_current)
        m_current->hide();
}

void ProgramHost::place(QWidget* panel, QWidget* firstOfBar) {
    QRect frame(QPoint(), panel->size());
    frame.moveCenter(m_area->rect().center());
    panel->setGeometry(frame);
    panel->show();
    panel->raise();
    // The panel lies over the picture, above the bar: Tab reaches it before
    // the bar's buttons, not after the strip (it is made later than both).
    // (setTabOrder ignores a widget that takes no focus.)
    QWidget* before = firstOfBar->previousInFocusChain();
    while (before != firstOfBar && before->focusPolicy() == Qt::NoFocus)
        before = before->previousInFocusChain();
    if (before == firstOfBar || before == panel || panel->isAncestorOf(before))
        return;
    // The panel and its controls as one run, in their own order: controls
    // made after the workspace's are not next to the panel in the chain.
    QWidgetList run{panel};
    for (QWidget* w = panel->nextInFocusChain(); w != panel; w = w->nextInFocusChain()) {
        if (panel->isAncestorOf(w) && w->focusPolicy() != Qt::NoFocus)
            run << w;
    }
    for (QWidget* w : std::as_const(run)) {
        QWidget::setTabOrder(before, w);
        before = w;
    }
}

void ProgramHost::reload(FeatureModeTable::Panel panel) {
    if (panel == FeatureModeTable::Panel::Bracketing && m_braView)
        m_braView->reload();
    // A job started earlier (by this or another run) is shown at once.
    if (panel == FeatureModeTable::Panel::TimeLapse && m_timeView)
        m_timeView->probe();
}

void ProgramHost::enterBulbProgram() {
    if (m_bulbView)
        m_bulbView->program().enterProgram();
}

void ProgramHost::leaveBulbProgram() {
    // Closes a running exposure before the camera leaves the program.
    if (m_bulbView)
        m_bulbView->program().leaveProgram();
}

ShootingProgram* ProgramHost::runningProgram() const {
    // Only the program shown can run: the others are stopped before their
    // panel goes, except a job left to the box, which needs us no more.
    auto* panel = qobject_cast<ProgramPanelView*>(m_current);
    ShootingProgram* program = panel ? &panel->shootingProgram() : nullptr;
    return program && program->isRunning() ? program : nullptr;
}

bool ProgramHost::pressBulb() {
    if (!m_bulbView || m_current != m_bulbView)
        return false;
    m_bulbView->shootButtonTouchDown();
    return true;
}

void ProgramHost::shootProgram() {
    if (m_timeView && m_current == m_timeView)
        m_timeView->shootButtonOnClick();
    else if (m_focuStaView && m_current == m_focuStaView)
        m_focuStaView->shootButtonOnClick();
}

BracketingView* ProgramHost::currentBracketing() const {
    return m_braView && m_current == m_braView ? m_braView : nullptr;
}
