#include "base/RunToken.h"
#include "base/ThreadHop.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class TestThreadHop : public QObject {
    Q_OBJECT
private slots:
    void runsOnTheTargetThread_data();
    void runsOnTheTargetThread();
    void droppedWhenTheContextIsGone();
    void relayCarriesTheReplyWhileWanted_data();
    void relayCarriesTheReplyWhileWanted();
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

void TestThreadHop::relayCarriesTheReplyWhileWanted_data() {
    QTest::addColumn<bool>("contextGone");
    QTest::addColumn<bool>("overtaken");
    QTest::addColumn<bool>("runs");
    QTest::newRow("wanted") << false << false << true;
    QTest::newRow("context gone") << true << false << false;
    QTest::newRow("run overtaken") << false << true << false;
}

void TestThreadHop::relayCarriesTheReplyWhileWanted() {
    QFETCH(bool, contextGone);
    QFETCH(bool, overtaken);
    QFETCH(bool, runs);
    auto context = std::make_unique<QObject>();
    RunToken token;
    QThread* ranOn = nullptr;
    QString got;
    // Taken here, before the "request" goes out, as every sender does.
    const std::function<void(QString, int)> completion =
        ThreadHop::toGuiThread(context.get())
            .relay(token.begin(), [&](const QString& reply, int code) {
                ranOn = QThread::currentThread();
                got = reply + QString::number(code);
            });
    if (contextGone)
        context.reset();
    if (overtaken)
        token.begin();
    // Called on another thread, as the link calls a completion.
    std::thread([&] { completion(QStringLiteral("reply "), 7); }).join();
    bool later = false;
    ThreadHop::toGuiThread().post([&] { later = true; });
    QTRY_VERIFY(later);
    QCOMPARE(got, runs ? QStringLiteral("reply 7") : QString());
    QCOMPARE(ranOn, runs ? QThread::currentThread() : nullptr);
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
    QVERIFY(!RunToken::Ticket().isCurrent());
    RunToken::Ticket first = token.begin();
    QVERIFY(first.isCurrent());
    RunToken::Ticket second = token.begin();
    QVERIFY(!first.isCurrent());
    QVERIFY(second.isCurrent());
    QVERIFY(token.current().isCurrent());
    token.cancel();
    QVERIFY(!second.isCurrent());
    // Checked from another thread, as a completion on the link thread would.
    RunToken::Ticket third = token.begin();
    bool seen = false;
    std::thread([&] { seen = third.isCurrent(); }).join();
    QVERIFY(seen);
    // Steps that must finish are overtaken by no run.
    const RunToken::Ticket unbound = RunToken::unbound();
    token.begin();
    token.cancel();
    QVERIFY(unbound.isCurrent());
}

QTEST_MAIN(TestThreadHop)
#include "tst_threadhop.moc"
