/*
 * Sets, starts and follows one timed exposure. The menus hand their length to the program and the
 * button hands it the press; each state change then drives the stopwatch and a refresh that works
 * out areas, button and texts from the program's state. While the program runs, a timer repeats
 * that refresh so that the seconds advance between signals. The end of the exposure opens an
 * alert, which the next press closes.
 */
#include "screens/programs/BulbView.h"

#include "base/ZUNODefaults.h"
#include "programs/ProgramPanelChoices.h"
#include "widgets/SheetAlert.h"
#include "widgets/StopwatchLabel.h"
#include "widgets/ZunoTexts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Four refreshes a second, so a shown second lags by about a quarter of a second at most.
constexpr int kRefreshMs = 250;

// Items run from 0 to the maximum inclusive, so an item's position is its number: a maximum of 3
// gives 0, 1, 2, 3. The rest of the view relies on this and reads currentIndex() as minutes or
// seconds.
QComboBox* numberMenu(QWidget* parent, const QString& name, int maximum) {
    auto* menu = new QComboBox(parent);
    menu->setObjectName(name);
    for (int i = 0; i <= maximum; ++i)
        menu->addItem(QString::number(i));
    return menu;
}
} // namespace

BulbView::BulbView(QWidget* parent)
    : BulbView(parent, Clock::system()) {}

BulbView::BulbView(QWidget* parent, Clock& clock)
    : ProgramPanelView(parent)
    , m_program(clock) {
    setObjectName(QStringLiteral("bulbView"));

    // The settings area: the length of the next exposure.
    m_customView = new QWidget(this);
    m_customView->setObjectName(QStringLiteral("customView"));
    auto* settings = new QVBoxLayout(m_customView);
    auto* row = new QHBoxLayout;
    row->addWidget(whiteLabel(ZunoTexts::localized("Bulb Exposure Length"), m_customView));
    row->addStretch();
    m_minutes =
        numberMenu(m_customView, QStringLiteral("minutesMenu"), TimedBulbProgram::kMaxMinutes);
    row->addWidget(m_minutes);
    row->addWidget(whiteLabel(ZunoTexts::localized("minute suffix"), m_customView));
    m_seconds =
        numberMenu(m_customView, QStringLiteral("secondsMenu"), TimedBulbProgram::kMaxSeconds);
    row->addWidget(m_seconds);
    row->addWidget(whiteLabel(ZunoTexts::localized("second suffix"), m_customView));
    settings->addLayout(row);
    m_length = whiteLabel(QString(), m_customView);
    m_length->setObjectName(QStringLiteral("lengthLabel"));
    m_length->setAlignment(Qt::AlignCenter);
    settings->addWidget(m_length);

    // The timer area: the stopwatch and the time left.
    m_timerView = new QWidget(this);
    m_timerView->setObjectName(QStringLiteral("timerView"));
    auto* timer = new QVBoxLayout(m_timerView);
    m_timerShow = new StopwatchLabel(m_timerView);
    m_timerShow->setObjectName(QStringLiteral("timerShow"));
    // The stopwatch reads the same clock as the program, so both measure the same time. The clock
    // is captured by reference and must outlive the label.
    m_timerShow->setClock([&clock] { return clock.nowMs(); });
    m_timerShow->setStyleSheet(QStringLiteral("color: white; font-size: 48px;"));
    timer->addWidget(m_timerShow);
    m_progress = whiteLabel(QString(), m_timerView);
    m_progress->setObjectName(QStringLiteral("progressLabel"));
    m_progress->setAlignment(Qt::AlignCenter);
    timer->addWidget(m_progress);

    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("shootButton"));
    // Without focus the button cannot be triggered by a key press such as Space meant for
    // something else.
    m_button->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 30, 40, 30);
    // Both areas get the same stretch, and refresh() shows one at a time, so the visible one fills
    // the space above the button.
    layout->addWidget(m_customView, 1);
    layout->addWidget(m_timerView, 1);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);

    // The panel's own stopwatch (the default program's bulb reads it).
    ZUNODefaults::setBulb(true);

    // The stored length is set before the menus are connected, so loading it does not run
    // lengthChosen() and save it again.
    const BulbChoices stored = BulbChoices::load();
    m_minutes->setCurrentIndex(stored.minutes);
    m_seconds->setCurrentIndex(stored.seconds);
    // Has to be called by hand here, as the menus have no handler yet.
    m_program.setLength(m_minutes->currentIndex(), m_seconds->currentIndex());
    connect(m_minutes, &QComboBox::currentIndexChanged, this, &BulbView::lengthChosen);
    connect(m_seconds, &QComboBox::currentIndexChanged, this, &BulbView::lengthChosen);
    connect(m_button, &QPushButton::clicked, this, &BulbView::shootButtonTouchDown);

    m_refresh = new QTimer(this);
    m_refresh->setInterval(kRefreshMs);
    connect(m_refresh, &QTimer::timeout, this, &BulbView::refresh);
    // The stopwatch is set before refresh() runs, so both show the same state.
    connect(&m_program, &TimedBulbProgram::stateChanged, this, [this](TimedBulbProgram::State s) {
        if (s == TimedBulbProgram::State::Opening) {
            // The wait for the camera to open is not exposure time, so the display stands at zero
            // meanwhile.
            m_timerShow->stop();
            m_timerShow->reset();
        } else if (s == TimedBulbProgram::State::Exposing) {
            // Counts the exposure, which starts with the camera's answer.
            m_timerShow->reset();
            m_timerShow->start();
        } else if (!m_program.isRunning() || s == TimedBulbProgram::State::Closing) {
            // Stopped but not reset: the final reading stays until the next exposure.
            m_timerShow->stop();
        }
        refresh();
    });
    connect(&m_program, &ShootingProgram::progressChanged, this, &BulbView::refresh);
    connect(&m_program, &ShootingProgram::ended, this, &BulbView::showEnd);
    refresh();
}

// Serves both captions of the button; the program decides from its state what the press means. An
// alert from the previous exposure is closed first.
void BulbView::shootButtonTouchDown() {
    if (m_alert)
        m_alert->close();
    m_program.start();
}

void BulbView::lengthChosen() {
    const int minutes = m_minutes->currentIndex();
    const int seconds = m_seconds->currentIndex();
    // A length the program refuses is not stored, so the saved choice is one it has accepted.
    if (!m_program.setLength(minutes, seconds))
        return;
    BulbChoices{minutes, seconds}.save();
}

// Safe to repeat at any moment, since it derives the display from the program and the menus and
// keeps nothing between calls.
void BulbView::refresh() {
    using State = TimedBulbProgram::State;
    const State state = m_program.state();
    const bool running = m_program.isRunning();
    m_customView->setVisible(!running);
    m_timerView->setVisible(running);
    m_minutes->setEnabled(!running);
    m_seconds->setEnabled(!running);
    // The program's own calculation supplies the number, so the label cannot drift from the length
    // it derives for the same minutes and seconds.
    m_length->setText(ZunoTexts::localized(
        "Bulb Length", {QString::number(TimedBulbProgram::exposureSeconds(
                           m_minutes->currentIndex(), m_seconds->currentIndex()))}));
    // Opening counts as exposing, so the button already offers to end the exposure before the
    // camera has answered.
    const bool exposing = state == State::Opening || state == State::Exposing;
    m_button->setText(exposing ? ZunoTexts::localized("Bulb End")
                               : ZunoTexts::localized("Bulb Start"));
    // Disabled in the remaining states, such as Closing, when there is nothing to start or end.
    m_button->setEnabled(state == State::Idle || exposing);
    // A state without a branch here leaves the previous text standing.
    if (state == State::Opening) {
        m_progress->setText(ZunoTexts::localized("Bulb Opening"));
    } else if (state == State::Exposing) {
        // Elapsed time rounds down and time left rounds up, so the two add up to the plan: 3400 ms
        // of 10 s shows 3 exposed, and the remaining 6600 ms give 7599 / 1000 = 7 left. Zero left
        // appears only when no time remains.
        const qint64 exposed = m_program.exposedMs() / 1000;
        const qint64 left = (m_program.remainingMs() + 999) / 1000;
        m_progress->setText(ZunoTexts::localized(
            "Bulb Progress", {QString::number(exposed), QString::number(m_program.plannedSeconds()),
                              QString::number(left)}));
    } else if (state == State::Closing) {
        m_progress->setText(ZunoTexts::localized("Bulb Closing"));
    }
    // Starting an active QTimer restarts its interval, so frequent progress signals would keep
    // putting off the tick without this check.
    if (running && !m_refresh->isActive())
        m_refresh->start();
    else if (!running)
        m_refresh->stop();
}

// An early end reports both the time reached and the time planned, a completed one just the plan,
// and a failure its reason.
void BulbView::showEnd(const ProgramEnd& end) {
    QString text;
    switch (end.kind) {
    case ProgramEnd::Kind::Completed:
        text = ZunoTexts::localized("Bulb Done", {QString::number(end.planned)});
        break;
    case ProgramEnd::Kind::Cancelled:
        text = ZunoTexts::localized("Bulb Ended Early",
                                    {QString::number(end.done), QString::number(end.planned)});
        break;
    case ProgramEnd::Kind::Failed:
        text = ZunoTexts::localized("Bulb Failed", {end.reason});
        break;
    }
    // Keeps a single end alert on screen. The pointer is a QPointer, so it reads as null once the
    // alert is deleted.
    if (m_alert)
        m_alert->close();
    m_alert = SheetAlert::open(this, this, ZunoTexts::localized("Bulb Title"), text, QString(),
                               ZunoTexts::localized("OK"), QString(), {});
    // The other two kinds keep the icon the alert was opened with.
    if (end.kind == ProgramEnd::Kind::Completed)
        m_alert->setIcon(QMessageBox::Information);
}
