#pragma once

#include "link/runner/Completion.h"
#include "sim/BoxSimulator.h"

#include <QCoreApplication>
#include <QString>
#include <QTest>
#include <QThread>

#include <atomic>
#include <optional>

// Collects one command's completion, whichever thread it runs on.
template <class T> struct Outcome {
    std::atomic<bool> done{false};
    std::atomic<int> calls{0};
    std::optional<T> result;
    OptionalError error;
    QThread* thread = nullptr;

    Completion<T> completion() {
        return [this](std::optional<T> value, OptionalError failure) {
            result = std::move(value);
            error = std::move(failure);
            thread = QThread::currentThread();
            ++calls;
            done = true;
        };
    }
    bool wait(int timeoutMs = 15000) {
        return QTest::qWaitFor([this] { return done.load(); }, timeoutMs);
    }
    bool onGuiThread() const { return thread == QCoreApplication::instance()->thread(); }
};

// Sends a request that needs no camera table and waits for its answer: the
// runner serves one exchange at a time, in order, so every request queued
// before it has reached the box by then, and what their completions posted
// to the GUI thread has run. For showing that nothing was sent.
bool drainLink();

// Lets the reply the simulator holds back go (a hold fault), and waits until
// its completion has run and so has whatever that posted to the GUI thread
// (drainLink() queues behind it). False if the reply stays.
bool releaseHeldReply(BoxSimulator& box);

// Makes the link treat the connected camera as this one, as detection would.
void identifyAs(const QString& name, const QString& model);
