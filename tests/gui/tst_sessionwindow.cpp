#include "ScreenTest.h"
#include "TestEnvironment.h"
#include "app/AppDelegate.h"
#include "app/MainWindow.h"
#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "capture/CaptureIntake.h"
#include "core/ConnectionChain.h"
#include "link/runner/SocketSemaphore.h"
#include "screens/capture/CaptureViewController.h"
#include "screens/capture/SessionSheet.h"
#include "screens/capture/SessionStatusLabel.h"
#include "session/ActiveSession.h"
#include "session/SessionDelivery.h"
#include "session/XmpSidecar.h"
#include "storage/ZUNODataManager.h"
#include "storage/ZUNOFileManager.h"
#include "widgets/MouseDownUpButton.h"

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

    // A picture taken in the window lands in the session under its name;
    // its command's failure shows under the strip; keys 4 and 7 on the
    // reviewed capture rate and label it in its sidecar.
    void pictureTakenIsFiledAndMarked() {
        ZUNODefaults::setAutoDownload(true);
        MainWindow* window = launch();
        QVERIFY(window);
        QTRY_COMPARE_WITH_TIMEOUT(RunFlags::sharedInstance().currConnStatus(), 2L, 10000);
        const QString folder = m_dir.filePath(QStringLiteral("shots"));
        const QString hook = m_dir.filePath(QStringLiteral("fail.sh"));
        QFile script(hook);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexit 3\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SessionSettings settings;
        settings.name = QStringLiteral("Window");
        settings.folder = folder;
        settings.nameTemplate = QStringLiteral("{session}_{counter:3}");
        settings.creator = QStringLiteral("Ana");
        settings.hook = {hook};
        window->activeSession()->use(settings);

        CaptureViewController* workspace = CaptureViewController::workspaceFor(window);
        QTest::mousePress(workspace->triggerButton(), Qt::LeftButton);
        QTest::mouseRelease(workspace->triggerButton(), Qt::LeftButton);
        const QString picture = folder + QStringLiteral("/Window_001.JPG");
        // The mode poll is slow here: the new files are fetched by hand.
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (m_box.filesWaiting() &&
                    workspace->intake()->state() == CaptureIntake::State::Idle)
                    workspace->cameraEventDidchangeNotification();
                return QFileInfo::exists(picture) && workspace->sessionStatus()->isVisible();
            },
            20000));
        QCOMPARE(workspace->sessionStatus()->text(),
                 QStringLiteral("The command for Window_001.JPG failed: exit status 3"));
        ScreenTest::saveScreenshot(*window, QStringLiteral("session-window-status"));

        const QList<Capture> captures = ZUNODataManager::sharedInstance().allThumbArray();
        QVERIFY(!captures.isEmpty());
        QVERIFY(workspace->openReview(captures.first()));
        QSignalSpy marked(window->activeSession(), &ActiveSession::pictureMarked);
        QTest::keyClick(workspace, Qt::Key_4);
        QVERIFY(marked.wait(10000));
        QTest::keyClick(workspace, Qt::Key_7);
        QVERIFY(marked.wait(10000));
        const auto sidecar = XmpSidecar::read(picture);
        QVERIFY(sidecar.ok());
        QCOMPARE(sidecar.value->rating, std::optional<int>(4));
        QCOMPARE(sidecar.value->label, QStringLiteral("Yellow"));
        QCOMPARE(sidecar.value->creator, QStringLiteral("Ana"));
        QCOMPARE(workspace->sessionStatus()->text(),
                 QStringLiteral("Window_001.JPG: label Yellow in its sidecar"));
        // With Alt (or Ctrl, the window's keys) it marks nothing: only the 5 after it.
        QTest::keyClick(workspace, Qt::Key_2, Qt::AltModifier);
        QTest::keyClick(workspace, Qt::Key_5);
        QTRY_COMPARE_WITH_TIMEOUT(marked.size(), 3, 10000);
        QCOMPARE(XmpSidecar::read(picture).value->rating, std::optional<int>(5));
        window->activeSession()->use({});
        ZUNODefaults::setAutoDownload(false);
    }
};

QTEST_MAIN(SessionWindowTest)
#include "tst_sessionwindow.moc"
