#pragma once

#include "base/RunToken.h"
#include "base/ThreadHop.h"

#include <QMetaType>
#include <QObject>
#include <QString>

// How a program's run ended, as the program tells it.
struct ProgramEnd {
    enum class Kind { Completed, Cancelled, Failed };
    Kind kind = Kind::Completed;
    // Failed: what went wrong, for the user ("Shot 3 of 5: ..."); may be
    // filled for the others too.
    QString reason;
    // Steps done (shots taken, frames, seconds exposed) and planned.
    int done = 0;
    int planned = 0;
};
Q_DECLARE_METATYPE(ProgramEnd)

// What the workspace and the command line need from any shooting program:
// whether it runs, a stop that ends it the way its own stop button does (the
// shutter closed, the camera put back), and its progress and end. A program
// lives on the thread that created it (the GUI or the CLI main thread).
class ShootingProgram : public QObject {
    Q_OBJECT
public:
    explicit ShootingProgram(QObject* parent = nullptr)
        : QObject(parent)
        , m_home(ThreadHop::toThreadOf(this)) {}

    // A run is under way (including its stopping phase).
    virtual bool isRunning() const = 0;
    // Asks a running program to stop; `ended` follows once the camera is
    // back as it was. Does nothing when idle.
    virtual void requestStop() = 0;
    // "Shot 3 of 5", "2:10 left": one line for the user; empty when idle.
    virtual QString progressText() const = 0;
    // The camera's box carries the run on by itself (a time-lapse job), so
    // the application may go while it runs.
    virtual bool continuesOnBox() const { return false; }

signals:
    void runningChanged(bool running);
    void progressChanged();
    void ended(ProgramEnd end);
    // A stop asked for could not be carried out (the program runs on and
    // says why); `ended` does not follow it.
    void stopFailed(const QString& reason);

protected:
    // Emits runningChanged when isRunning() differs from the last time it was
    // told; each program calls it at the end of its state change.
    void noteRunning() {
        const bool running = isRunning();
        if (running == m_toldRunning)
            return;
        m_toldRunning = running;
        Q_EMIT runningChanged(running);
    }

    // The thread the program lives on; its replies are handled there
    // (m_home.relay(ticket, handler) for a request of the run `ticket`).
    const ThreadHop m_home;

private:
    bool m_toldRunning = false;
};
