/*
 * Lets the user set a frame count, a start delay and an interval, then shows a countdown view
 * while the series runs. settings() turns the menus into numbers for both starting and saving, and
 * restoreSettings() does the reverse when the panel is built. The program's signals lead to
 * refresh(), which redraws the whole panel from its state, or to showAlert() for an end or a
 * failed stop. A start that is refused is shown the same way.
 */
#include "screens/programs/TimeLapseView.h"

#include "programs/ProgramPanelChoices.h"
#include "widgets/ZunoTexts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

constexpr const char* kAlertName = "timeLapseAlert";

// Items run from 0 to last inclusive, so an item's index equals its number.
QComboBox* rangeMenu(int last, const QString& name, QWidget* parent) {
    auto* menu = new QComboBox(parent);
    menu->setObjectName(name);
    for (int i = 0; i <= last; ++i)
        menu->addItem(QString::number(i));
    menu->setMinimumWidth(64);
    return menu;
}

// QIntValidator lets a number above its top through as unfinished; a count
// can only grow as it is typed, so it is refused at once.
class CountValidator : public QIntValidator {
public:
    CountValidator(int top, QObject* parent)
        : QIntValidator(1, top, parent) {}
    State validate(QString& input, int& pos) const override {
        // With a top of 500, an unfinished 501 turns into Invalid and the keystroke is refused. An
        // empty field converts to 0, which is not above the top, so it stays unfinished and the
        // user can clear it and type anew.
        const State state = QIntValidator::validate(input, pos);
        return state == Intermediate && input.toLongLong() > top() ? Invalid : state;
    }
};

// Items are matched by their decimal text, so a value outside the menu's range leaves the
// selection alone.
void select(QComboBox* menu, qint64 value) {
    ProgramPanelView::selectItem(menu, QString::number(value));
}

} // namespace

TimeLapseView::TimeLapseView(QWidget* parent)
    : TimeLapseView(Clock::system(), parent) {}

TimeLapseView::TimeLapseView(Clock& clock, QWidget* parent)
    : ProgramPanelView(parent)
    , m_program(clock) {
    setObjectName(QStringLiteral("timeLapseView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);

    m_customView = new QWidget(this);
    m_customView->setObjectName(QStringLiteral("customView"));
    auto* grid = new QGridLayout(m_customView);
    grid->setVerticalSpacing(18);
    m_numberButton = new QComboBox(m_customView);
    m_numberButton->setObjectName(QStringLiteral("numberButton"));
    m_numberButton->addItems(frameCountTitles());
    // The menu's counts are a choice; any count the box takes may be typed.
    m_numberButton->setEditable(true);
    // A typed count is used as it is but does not join the list; otherwise Enter would add an item
    // for it.
    m_numberButton->setInsertPolicy(QComboBox::NoInsert);
    m_numberButton->lineEdit()->setValidator(
        new CountValidator(int(TimeLapseRules::kMaxFrames), m_numberButton));
    m_numberButton->setMinimumWidth(100);
    // The typed count's field is read out by the same caption as its menu.
    m_numberButton->setAccessibleName(ZunoTexts::localized("Number"));
    m_numberButton->lineEdit()->setAccessibleName(ZunoTexts::localized("Number"));
    grid->addWidget(whiteLabel(ZunoTexts::localized("Number"), m_customView), 0, 0);
    grid->addWidget(m_numberButton, 0, 1, 1, 2);

    const char* suffixes[3] = {"hour suffix", "minute suffix", "second suffix"};
    // The last item of the hour, minute and second menus, in the same order as the suffixes and
    // names; index i means the same unit in all these arrays.
    const int lasts[3] = {23, 59, 59};
    const QString startNames[3] = {QStringLiteral("startHoursButton"),
                                   QStringLiteral("startMinButton"),
                                   QStringLiteral("startSecButton")};
    const QString intervalNames[3] = {QStringLiteral("intervalHoursButton"),
                                      QStringLiteral("intervalMinButton"),
                                      QStringLiteral("intervalSecButton")};
    grid->addWidget(whiteLabel(ZunoTexts::localized("Time Lapse Start"), m_customView), 1, 0);
    grid->addWidget(whiteLabel(ZunoTexts::localized("Interval"), m_customView), 2, 0);
    for (int i = 0; i < 3; ++i) {
        m_start[i] = rangeMenu(lasts[i], startNames[i], m_customView);
        m_interval[i] = rangeMenu(lasts[i], intervalNames[i], m_customView);
        // Each unit takes two columns, the menu and then its suffix: menus go to columns 1, 3 and
        // 5, suffixes to 2, 4 and 6. The count box above spans columns 1 and 2.
        grid->addWidget(m_start[i], 1, 1 + 2 * i);
        grid->addWidget(whiteLabel(ZunoTexts::localized(suffixes[i]), m_customView), 1, 2 + 2 * i);
        grid->addWidget(m_interval[i], 2, 1 + 2 * i);
        grid->addWidget(whiteLabel(ZunoTexts::localized(suffixes[i]), m_customView), 2, 2 + 2 * i);
    }
    layout->addWidget(m_customView);

    m_countView = new QWidget(this);
    m_countView->setObjectName(QStringLiteral("countView"));
    auto* count = new QVBoxLayout(m_countView);
    m_timeLabel = whiteLabel(QString(), m_countView);
    m_timeLabel->setObjectName(QStringLiteral("timeLabel"));
    QFont big = m_timeLabel->font();
    big.setPointSizeF(big.pointSizeF() * 2.4);
    m_timeLabel->setFont(big);
    m_shootLabel = whiteLabel(QString(), m_countView);
    m_shootLabel->setObjectName(QStringLiteral("shootLabel"));
    QFont medium = m_shootLabel->font();
    medium.setPointSizeF(medium.pointSizeF() * 1.5);
    m_shootLabel->setFont(medium);
    m_endLabel = whiteLabel(QString(), m_countView);
    m_endLabel->setObjectName(QStringLiteral("endLabel"));
    m_statusLabel = whiteLabel(QString(), m_countView);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    for (QLabel* label : {m_timeLabel, m_shootLabel, m_endLabel, m_statusLabel}) {
        label->setAlignment(Qt::AlignCenter);
        count->addWidget(label);
    }
    layout->addWidget(m_countView);
    layout->addStretch(1);

    // Must come before the change handlers are connected. Each handler saves all the settings at
    // once, so the first restored menu would otherwise overwrite the stored values with ones not
    // yet restored.
    restoreSettings();
    connect(m_numberButton, &QComboBox::currentTextChanged, this, [this] { rememberSettings(); });
    for (QComboBox* menu :
         {m_start[0], m_start[1], m_start[2], m_interval[0], m_interval[1], m_interval[2]})
        connect(menu, &QComboBox::currentIndexChanged, this, [this] { rememberSettings(); });

    // Listens to the state and not just to running or not, because the status line tells starting,
    // running and cancelling apart.
    connect(&m_program, &TimeLapseProgram::stateChanged, this, [this] { refresh(); });
    connect(&m_program, &ShootingProgram::progressChanged, this, [this] { refresh(); });
    connect(&m_program, &ShootingProgram::ended, this,
            [this](const ProgramEnd& end) { showEnd(end); });
    // A failed stop is not an end: the alert gives the reason, and the panel goes on showing
    // whatever state the program is in.
    connect(&m_program, &ShootingProgram::stopFailed, this,
            [this](const QString& reason) { showAlert(reason, QString()); });
    refresh();
}

// Steps widen as counts grow: 1 to 50 by 1, 60 to 100 by 10, 150 to 1000 by 50. That is 50 + 5 +
// 18 = 73 titles.
QStringList TimeLapseView::frameCountTitles() {
    QStringList titles;
    for (int n = 1; n <= 50; ++n)
        titles << QString::number(n);
    for (int n = 60; n <= 100; n += 10)
        titles << QString::number(n);
    for (int n = 150; n <= 1000; n += 50)
        titles << QString::number(n);
    return titles;
}

// Reads the shown texts, not the indexes, because a typed count has no item of its own. Text that
// is not a number, such as an empty count field, reads as 0.
TimeLapseProgram::Settings TimeLapseView::settings() const {
    TimeLapseProgram::Settings s;
    s.frames = m_numberButton->currentText().toLongLong();
    s.delayHours = m_start[0]->currentText().toLongLong();
    s.delayMinutes = m_start[1]->currentText().toLongLong();
    s.delaySeconds = m_start[2]->currentText().toLongLong();
    s.intervalHours = m_interval[0]->currentText().toLongLong();
    s.intervalMinutes = m_interval[1]->currentText().toLongLong();
    s.intervalSeconds = m_interval[2]->currentText().toLongLong();
    return s;
}

// With nothing stored, the menus stay on their first items: a count of 1 and zero for both times.
void TimeLapseView::restoreSettings() {
    const std::optional<TimeLapseChoices> stored = TimeLapseChoices::load();
    if (!stored)
        return;
    // On an editable box this sets the text itself, so a count the menu lacks, such as 73, comes
    // back too.
    if (stored->frames)
        m_numberButton->setCurrentText(QString::number(*stored->frames));
    qint64 parts[3];
    // The stored delay is one total in seconds: 3725 splits into 1 hour, 2 minutes and 5 seconds,
    // and the parts go to the menus in that order.
    TimeLapseProgram::Settings::split(stored->delaySeconds, parts[0], parts[1], parts[2]);
    for (int i = 0; i < 3; ++i)
        select(m_start[i], parts[i]);
    TimeLapseProgram::Settings::split(stored->intervalSeconds, parts[0], parts[1], parts[2]);
    for (int i = 0; i < 3; ++i)
        select(m_interval[i], parts[i]);
}

// Stores the two times as totals, the form restoreSettings() splits again. One changed menu writes
// all the settings.
void TimeLapseView::rememberSettings() const {
    const TimeLapseProgram::Settings s = settings();
    TimeLapseChoices{s.frames, s.delayTotal(), s.intervalTotal()}.save();
}

QMessageBox* TimeLapseView::alert() const {
    return findAlert(kAlertName);
}

// The program's state decides what the press means: cancel while it runs, start when it does not.
void TimeLapseView::shootButtonOnClick() {
    if (m_program.isRunning()) {
        // A press while the cancel is on its way changes nothing.
        m_program.cancel();
        return;
    }
    // start() hands back a refusal when it will not run these settings; its key is looked up as
    // the alert's text. An empty result means the series was taken on, and the view changes
    // through stateChanged.
    if (const auto refusal = m_program.start(settings()))
        showAlert(ZunoTexts::localized(refusal->key), QString());
}

void TimeLapseView::probe() {
    m_program.probe();
}

// Every label is set on each call, including to empty, so no text from an earlier state is left
// behind.
void TimeLapseView::refresh() {
    const bool running = m_program.isRunning();
    m_customView->setVisible(!running);
    m_countView->setVisible(running);
    m_timeLabel->setText(m_program.clockLabelText());
    m_shootLabel->setText(m_program.shotLabelText());
    QString end;
    // The end line waits for the first progress; while starting, it stays empty instead of
    // claiming an unknown end.
    if (running && m_program.progress()) {
        const auto at = m_program.endTime();
        // An end on today's date shows the time alone, one on another day adds the short weekday,
        // as in "ends Wed 01:30". The date is compared on every refresh, so after midnight the
        // weekday drops out.
        end = at ? QStringLiteral("ends %1").arg(at->toString(at->date() == QDate::currentDate()
                                                                  ? QStringLiteral("HH:mm")
                                                                  : QStringLiteral("ddd HH:mm")))
                 : QStringLiteral("end time unknown");
    }
    m_endLabel->setText(end);
    QString status;
    switch (m_program.state()) {
    case TimeLapseProgram::State::Starting:
        status = QStringLiteral("Starting…");
        break;
    case TimeLapseProgram::State::Cancelling:
        status = QStringLiteral("Cancelling…");
        break;
    // Normal running needs no status; only lost contact is told, and the line clears on the first
    // refresh after contact is back.
    case TimeLapseProgram::State::Running:
        if (m_program.lostContact())
            status = QStringLiteral("Lost contact with the box; still asking");
        break;
    case TimeLapseProgram::State::Idle:
        break;
    }
    m_statusLabel->setText(status);
    // A hidden label takes no room in the layout, so the others do not sit above an empty line.
    m_statusLabel->setVisible(!status.isEmpty());
}

// Success carries the information icon. A failure has no text of its own here: the program's
// reason is the alert's main text, whereas for a cancel it is the smaller text below.
void TimeLapseView::showEnd(const ProgramEnd& end) {
    switch (end.kind) {
    case ProgramEnd::Kind::Completed:
        showAlert(ZunoTexts::localized("Features Success Content"), QString(), true);
        break;
    case ProgramEnd::Kind::Cancelled:
        // The user's own cancel needs no alert; a job ended elsewhere does.
        if (!end.reason.isEmpty())
            showAlert(ZunoTexts::localized("Features Cancelled Content"), end.reason);
        break;
    case ProgramEnd::Kind::Failed:
        showAlert(end.reason, QString());
        break;
    }
}

// Ends, refusals and failed stops share one alert name, so a newer message closes the older one
// instead of piling up on it.
void TimeLapseView::showAlert(const QString& text, const QString& informative, bool success) {
    openEndAlert(kAlertName, ZunoTexts::localized("Time Lapse"), text, informative, success);
}
