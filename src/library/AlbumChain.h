#pragma once

#include "base/RunToken.h"
#include "base/ThreadHop.h"

#include <QObject>
#include <functional>

// One of the album's chains of single requests (listing, thumbnails,
// download, delete): each step starts from the completion of the one before,
// on the GUI thread. Every chain is an object of its own with its own run
// token and position, so a new run, a cancel or the chain's end drops what
// is still on its way, and two chains never share or skip a position.
class AlbumChain : public QObject {
    Q_OBJECT
public:
    explicit AlbumChain(QObject* parent = nullptr);

    bool isRunning() const { return m_running; }
    // Ends the run at once: completions still on their way change nothing.
    void cancel();

protected:
    // Starts a run, overtaking the one before.
    RunToken::Ticket beginRun();
    // The ticket of the run going on (or of none).
    RunToken::Ticket currentTicket() const { return m_token.current(); }
    // The run ended by itself.
    void endRun();
    // `step` on the GUI thread, later (never inside the caller, so a long
    // run of answers from the cache does not nest), when `ticket` still
    // names the current run and the chain still exists.
    void later(const RunToken::Ticket& ticket, std::function<void()> step) const;
    // The same as a value that completions on other threads may hold and
    // call: it names neither the chain nor its members, so it is safe to call
    // after the chain is gone (the step is then dropped).
    using Post = std::function<void(std::function<void()> step)>;
    Post poster(const RunToken::Ticket& ticket) const;

private:
    RunToken m_token;
    ThreadHop m_hop;
    bool m_running = false;
};
