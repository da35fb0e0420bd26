/*
 * Checks that work posted through a ThreadHop runs on the thread it was aimed at, is dropped when
 * its context object is gone and is not lost under many posters, and that a RunToken ticket goes
 * stale once a later run begins. Posted work runs from the target's event loop, so the tests spin
 * it with QTRY macros before looking at the result.
 */
#include "base/RunToken.h"
#include "base/ThreadHop.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>

class TestThreadHop : public QObject {
    Q_OBJECT
private slots:
    void runsOnTheTargetThread_data();
    void runsOnTheTargetThread();
    void droppedWhenTheContextIsGone();
    void postsFromManyThreadsAllArrive();
    void laterRunsOvertakeEarlierOnes();
};

void TestThreadHop::runsOnTheTargetThread_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("gui") << "gui";
    QTest::newRow("current") << "current";
    QTest::newRow("thread of worker") << "worker";
}

void TestThreadHop::runsOnTheTargetThread() {
    QFETCH(QString, kind);
    QThread worker;
    worker.start();
    QObject workerContext;
    workerContext.moveToThread(&worker);

    // The test itself runs on the GUI thread, so "gui" and "current" expect the same thread and
    // differ only in how the hop is made.
    ThreadHop hop = kind == "worker" ? ThreadHop::toThreadOf(&workerContext)
                    : kind == "gui"  ? ThreadHop::toGuiThread(this)
                                     : ThreadHop::toCurrentThread(this);
    QThread* expected = kind == "worker" ? &worker : QThread::currentThread();

    std::atomic<QThread*> ranOn = nullptr;
    // Posted from a third thread, as a link-thread completion would be.
    std::thread poster([&] { hop.post([&] { ranOn = QThread::currentThread(); }); });
    poster.join();
    QTRY_COMPARE(ranOn.load(), expected);
    worker.quit();
    worker.wait();
}

void TestThreadHop::droppedWhenTheContextIsGone() {
    // Both hops are still queued when the context is deleted, because the event loop does not run
    // in between.
    auto* context = new QObject;
    bool ran = false;
    ThreadHop::postToGui(context, [&] { ran = true; });
    ThreadHop::toCurrentThread(context).post([&] { ran = true; });
    delete context;
    // An unguarded hop posted after the guarded ones runs after them.
    bool later = false;
    ThreadHop::toGuiThread().post([&] { later = true; });
    QTRY_VERIFY(later);
    QVERIFY(!ran);
}

void TestThreadHop::postsFromManyThreadsAllArrive() {
    ThreadHop hop = ThreadHop::toCurrentThread(this);
    // The posters only queue the increments; these all run here, one after another, so a plain int
    // is enough.
    int count = 0; // touched on this thread only
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&] {
            for (int i = 0; i < 250; ++i)
                hop.post([&] { ++count; });
        });
    for (auto& poster : posters)
        poster.join();
    // Four threads post 250 times each, so a lost hop leaves the count below 1000 until the macro
    // gives up.
    QTRY_COMPARE(count, 1000);
}

void TestThreadHop::laterRunsOvertakeEarlierOnes() {
    RunToken token;
    // A ticket that no token handed out is never current.
    QVERIFY(!RunToken::Ticket().isCurrent());
    RunToken::Ticket first = token.begin();
    QVERIFY(first.isCurrent());
    RunToken::Ticket second = token.begin();
    QVERIFY(!first.isCurrent());
    QVERIFY(second.isCurrent());
    QVERIFY(token.current().isCurrent());
    // Cancelling leaves no run current, while a later begin() makes a fresh ticket valid again.
    token.cancel();
    QVERIFY(!second.isCurrent());
    // Checked from another thread, as a completion on the link thread would.
    RunToken::Ticket third = token.begin();
    bool seen = false;
    std::thread([&] { seen = third.isCurrent(); }).join();
    QVERIFY(seen);
}

QTEST_MAIN(TestThreadHop)
#include "tst_threadhop.moc"
