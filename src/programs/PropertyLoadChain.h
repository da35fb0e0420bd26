#pragma once

#include "base/RetryPolicy.h"
#include "base/RunToken.h"
#include "link/ZunoError.h"

#include <QObject>
#include <QSet>
#include <functional>

// Loads rows strictly one after another, each after the previous reply. A
// start while a pass runs restarts it from row 0 (the earlier pass's replies
// are dropped); `finished` fires once per completed pass. A failing row is
// tried again a bounded number of times after a pause, then skipped and
// marked failed; a row the camera's table lacks is skipped at once.
class PropertyLoadChain : public QObject {
    Q_OBJECT
public:
    using RowDone = std::function<void(OptionalError)>;
    using LoadRow = std::function<void(int row, RowDone done)>;

    enum class State { Idle, Loading, Pausing };

    // A failing row is tried three times in all, half a second apart.
    static constexpr RetryPolicy kRowRetry = RetryPolicy::fixed(3, 500);

    PropertyLoadChain(int rows, LoadRow loadRow, QObject* parent = nullptr);

    void setRetryPolicy(const RetryPolicy& retry) { m_retry = retry; }

    void start();
    void cancel();

    State state() const { return m_state; }
    // The next row to load; 0 when idle.
    int cursor() const { return m_state == State::Idle ? 0 : m_cursor; }
    // Rows of the last pass that were skipped after failing.
    QSet<int> failedRows() const { return m_failed; }

Q_SIGNALS:
    void finished();
    void rowFailed(int row, const ZunoError& error);

private:
    void loadRow(const RunToken::Ticket& ticket);
    void rowDone(const RunToken::Ticket& ticket, OptionalError error);

    int m_rows;
    LoadRow m_loadRow;
    RetryPolicy m_retry = kRowRetry;
    State m_state = State::Idle;
    int m_cursor = 0;
    int m_failures = 0; // of the row being loaded
    QSet<int> m_failed;
    RunToken m_passes;
    // The request of the row being loaded: its first answer ends it.
    RunToken m_requests;
};
