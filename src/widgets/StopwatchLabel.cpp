/*
 * Shows elapsed time as banked time from finished runs (m_accumulated) plus, while running, the
 * clock's distance from m_startedAt. start() marks a run's beginning and stop() banks it; timer
 * ticks only redraw the text, so a late tick costs no accuracy.
 */
#include "widgets/StopwatchLabel.h"

#include <QElapsedTimer>

static qint64 monotonicMs() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

StopwatchLabel::StopwatchLabel(QWidget* parent)
    : QLabel(parent)
    , m_clock(monotonicMs) {
    m_timer.setInterval(250);
    connect(&m_timer, &QTimer::timeout, this, &StopwatchLabel::refresh);
    setAlignment(Qt::AlignCenter);
    refresh();
}

void StopwatchLabel::setClock(Clock clock) {
    // Read before the clock is replaced: m_startedAt means nothing on another clock's scale.
    const qint64 elapsed = elapsedMs();
    m_clock = clock ? std::move(clock) : Clock(monotonicMs);
    // Keep the elapsed time across the change of clock.
    m_accumulated = elapsed;
    m_startedAt = m_clock();
    refresh();
}

void StopwatchLabel::start() {
    if (m_running)
        return;
    m_running = true;
    m_startedAt = m_clock();
    m_timer.start();
    refresh();
}

void StopwatchLabel::stop() {
    if (!m_running)
        return;
    // Must precede clearing m_running, or elapsedMs() would return the old total and this run
    // would be lost.
    m_accumulated = elapsedMs();
    m_running = false;
    m_timer.stop();
    refresh();
}

void StopwatchLabel::reset() {
    m_accumulated = 0;
    m_startedAt = m_clock();
    refresh();
}

qint64 StopwatchLabel::elapsedMs() const {
    if (!m_running)
        return m_accumulated;
    // A clock that steps back never makes the stopwatch run backwards.
    return m_accumulated + qMax<qint64>(0, m_clock() - m_startedAt);
}

void StopwatchLabel::refresh() {
    setText(format(elapsedMs()));
}

QString StopwatchLabel::format(qint64 elapsedMs) {
    // Whole seconds, rounded down: 3,725,999 ms gives 3725 s, so h = 1, m = 62 % 60 = 2, s = 5 and
    // the text "01:02:05".
    const qint64 seconds = qMax<qint64>(0, elapsedMs) / 1000;
    const qint64 h = seconds / 3600;
    const qint64 m = seconds / 60 % 60;
    const qint64 s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(h, 2, 10, QLatin1Char('0'))
            .arg(m, 2, 10, QLatin1Char('0'))
            .arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
}
