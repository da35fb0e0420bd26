/*
 * Lays out two views in one panel, the settings menus and a large progress line, and shows one or
 * the other depending on whether the program runs. A press of the shutter button reads the menus
 * and starts the series, or asks a running one to stop. From then on the program's signals drive
 * the panel: running and progress changes go to refresh(), and the end goes to showEnd(), which
 * opens the alert. Menu choices are saved as they change and put back when the panel is built.
 */
#include "screens/programs/FocusStackingView.h"

#include "widgets/ZunoTexts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

// The alert is found again by this object name, so it must differ from the names other panels use
// in the same window; otherwise one panel would close another's alert.
constexpr const char* kAlertName = "focusStackingAlert";

} // namespace

FocusStackingView::FocusStackingView(QWidget* parent)
    : FocusStackingView(Clock::system(), parent) {}

FocusStackingView::FocusStackingView(Clock& clock, QWidget* parent)
    : ProgramPanelView(parent)
    , m_program(clock) {
    setObjectName(QStringLiteral("focusStackingView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);

    // Both views sit in the same layout and refresh() hides one of them, so the visible one takes
    // the place at the top.
    m_backView = new QWidget(this);
    m_backView->setObjectName(QStringLiteral("backView"));
    auto* settings = new QGridLayout(m_backView);
    settings->setVerticalSpacing(18);
    m_numberButton = new QComboBox(m_backView);
    m_numberButton->setObjectName(QStringLiteral("numberButton"));
    for (int n = FocusStackingProgram::kMinShots; n <= FocusStackingProgram::kMaxShots; ++n)
        m_numberButton->addItem(QString::number(n));
    m_stepButton = new QComboBox(m_backView);
    m_stepButton->setObjectName(QStringLiteral("stepButton"));
    m_stepButton->addItems(FocusStackingProgram::stepTexts());
    m_numberButton->setMinimumWidth(220);
    m_stepButton->setMinimumWidth(220);
    settings->addWidget(whiteLabel(ZunoTexts::localized("Number"), m_backView), 0, 0);
    settings->addWidget(m_numberButton, 0, 1);
    settings->addWidget(whiteLabel(ZunoTexts::localized("Step"), m_backView), 1, 0);
    settings->addWidget(m_stepButton, 1, 1);
    layout->addWidget(m_backView);

    m_messageView = new QWidget(this);
    m_messageView->setObjectName(QStringLiteral("messageView"));
    auto* progress = new QVBoxLayout(m_messageView);
    m_messageLabel = whiteLabel(QString(), m_messageView);
    m_messageLabel->setObjectName(QStringLiteral("messageLabel"));
    m_messageLabel->setAlignment(Qt::AlignCenter);
    QFont big = m_messageLabel->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    m_messageLabel->setFont(big);
    progress->addWidget(m_messageLabel);
    layout->addWidget(m_messageView);
    layout->addStretch(1);

    // A stored text that is no longer one of the menu's items selects nothing.
    m_choices = FocusStackingChoices::load();
    // A null text means no stored choice, and the menu then stays on its first item.
    if (!m_choices.number.isNull())
        selectItem(m_numberButton, m_choices.number);
    if (!m_choices.step.isNull())
        selectItem(m_stepButton, m_choices.step);
    // Connected only after the stored choices are selected, so that restoring them does not write
    // them back.
    connect(m_numberButton, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        m_choices.number = text;
        m_choices.save();
    });
    // m_choices holds both texts, so saving after a change of step also writes the current number
    // again.
    connect(m_stepButton, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        m_choices.step = text;
        m_choices.save();
    });

    connect(&m_program, &ShootingProgram::runningChanged, this, [this](bool running) {
        // The menus hide: Escape comes to the panel while the series runs.
        if (running)
            setFocus(Qt::OtherFocusReason);
        refresh();
    });
    connect(&m_program, &ShootingProgram::progressChanged, this, [this] { refresh(); });
    connect(&m_program, &ShootingProgram::ended, this,
            [this](const ProgramEnd& end) { showEnd(end); });
    // No signal has come yet, so the first state is drawn by hand; without this both views would
    // show at once.
    refresh();
}

QMessageBox* FocusStackingView::alert() const {
    return findAlert(kAlertName);
}

// Whether the press means start or stop is decided by the program's own state, so the panel keeps
// no flag that could drift from it.
void FocusStackingView::shootButtonOnClick() {
    if (m_program.isRunning()) {
        // The program ignores a press while it finishes.
        m_program.requestStop();
        return;
    }
    // A step text that cannot be parsed starts nothing, and the menus stay on screen.
    const std::optional<int> step = FocusStackingProgram::parseStep(m_stepButton->currentText());
    if (step)
        m_program.start(m_numberButton->currentText().toInt(), *step);
}

// Everything is set again from the program's state, so it may be called at any time and in any
// order with the other signals.
void FocusStackingView::refresh() {
    const bool running = m_program.isRunning();
    m_backView->setVisible(!running);
    m_messageView->setVisible(running);
    m_messageLabel->setText(running
                                ? ZunoTexts::localized(QStringLiteral("Time Lapse Number"),
                                                       {QString::number(m_program.currentShot()),
                                                        QString::number(m_program.plannedShots())})
                                : QString());
}

// The kind of end picks the main text, while the smaller text below it is the program's reason or,
// failing that, the picture count.
void FocusStackingView::showEnd(const ProgramEnd& end) {
    QString text;
    QString informative = end.reason;
    // A reason wins over the count. With no reason, 3 pictures done of 10 planned gives the text
    // the numbers 3 and 10; with nothing planned there is no count to tell and the text stays
    // empty.
    if (informative.isEmpty() && end.planned > 0)
        informative =
            ZunoTexts::localized(QStringLiteral("Pictures Taken"),
                                 {QString::number(end.done), QString::number(end.planned)});
    switch (end.kind) {
    case ProgramEnd::Kind::Completed:
        text = ZunoTexts::localized("Finish");
        break;
    case ProgramEnd::Kind::Cancelled:
        text = ZunoTexts::localized("Features Cancelled Content");
        break;
    case ProgramEnd::Kind::Failed:
        text = ZunoTexts::localized("Focus Stacking Failed");
        break;
    }
    openEndAlert(kAlertName, ZunoTexts::localized("Focus Stacking"), text, informative,
                 end.kind == ProgramEnd::Kind::Completed);
}
