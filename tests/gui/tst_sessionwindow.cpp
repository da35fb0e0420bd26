#include "ScreenTest.h"
#include "TestEnvironment.h"
#include "app/AppDelegate.h"
#include "app/MainWindow.h"
#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "core/ConnectionChain.h"
#include "link/runner/SocketSemaphore.h"
#include "screens/capture/SessionSheet.h"
#include "session/ActiveSession.h"
#include "session/SessionDelivery.h"
#include "storage/ZUNOFileManager.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The tethered session in the window: chosen on its sheet, then filing the
// pictures taken.
class SessionWindowTest : public QObject {
    Q_OBJECT

    SimulatedBox m_box;
    std::unique_ptr<AppDelegate> m_app;
    QTemporaryDir m_dir;

    MainWindow* launch() {
        LaunchOptions options;
        options.box = m_box.address();
        m_app = std::make_unique<AppDelegate>(options, nullptr, 60000);
        if (!m_app->applicationDidFinishLaunching())
            return nullptr;
        MainWindow* window = m_app->mainWindow();
        window->resize(1180, 760);
        window->show();
        return window;
    }

    static QAction* menuItem(MainWindow* window, const QString& text) {
        for (QAction* action : window->menuBar()->findChildren<QAction*>())
            if (action->text() == text)
                return action;
        return nullptr;
    }

private slots:
    void initTestCase() {
        isolateUserStores();
        QVERIFY(ScreenTest::prepareApplication());
        QVERIFY(m_box.start());
        QVERIFY(m_dir.isValid());
    }

    void cleanup() {
        m_app.reset();
        QVERIFY(QTest::qWaitFor(
            [] {
                return !ConnectionChain::sharedInstance()->isRunning() &&
                       SocketSemaphore::sharedInstance()->pendingCount() == 0;
            },
            10000));
    }

    // The Capture menu's item opens the sheet on the window; what it is told
    // becomes the window's session, kept for the next start.
    void sheetFromTheMenu() {
        MainWindow* window = launch();
        QVERIFY(window);
        QVERIFY(!window->activeSession()->delivery());
        QAction* item = menuItem(window, QStringLiteral("Session…"));
        QVERIFY(item);
        QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        item->trigger();
        SessionSheet* sheet = window->findChild<SessionSheet*>();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        sheet->nameBox()->setCurrentText(QStringLiteral("Studio"));
        QTest::keyClicks(sheet->templateEdit(), QStringLiteral("{session}/{counter:4}_{original}"));
        QCOMPARE(sheet->previewLabel()->text(), QStringLiteral("Studio/0001_IMG_0001.JPG"));
        ScreenTest::saveScreenshot(*window, QStringLiteral("session-window-sheet"));
        ScreenTest::saveScreenshot(*sheet, QStringLiteral("session-window-sheet-only"));
        sheet->useButton()->click();
        QVERIFY(window->activeSession()->delivery());
        QCOMPARE(window->activeSession()->delivery()->settings().nameTemplate,
                 QStringLiteral("{session}/{counter:4}_{original}"));

        cleanup();
        window = launch();
        QVERIFY(window->activeSession()->delivery());
        QCOMPARE(window->activeSession()->delivery()->settings().name, QStringLiteral("Studio"));
        window->activeSession()->use({});
    }
};

QTEST_MAIN(SessionWindowTest)
#include "tst_sessionwindow.moc"
