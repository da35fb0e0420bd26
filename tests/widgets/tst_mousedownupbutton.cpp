/*
 * Drives a MouseDownUpButton with synthetic mouse and key events and checks that each hold gives
 * one "down" and one "up", in that order. A Log attached to the button collects both signals in
 * one list, so the tests can compare order as well as number. The cases cover ordinary clicks,
 * releases outside the button, the space key, ignored input and holds cut short by hiding or
 * disabling.
 */
#include "widgets/MouseDownUpButton.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

class TestMouseDownUpButton : public QObject {
    Q_OBJECT

    // Records the order of the button's reports.
    struct Log {
        QStringList events;
        // The lambdas keep a pointer to this Log and have no context object to disconnect them, so
        // a Log must not be copied and must outlive the last report. Each test ends its hold
        // before it returns.
        explicit Log(MouseDownUpButton& b) {
            QObject::connect(&b, &MouseDownUpButton::mouseDown, [this] { events << "down"; });
            QObject::connect(&b, &MouseDownUpButton::mouseUp, [this] { events << "up"; });
        }
    };

private slots:
    void mouseReportsPressAndReleaseSeparately() {
        MouseDownUpButton button("Shutter");
        button.resize(80, 40);
        button.show();
        Log log(button);
        QSignalSpy clicked(&button, &QPushButton::clicked);
        QTest::mousePress(&button, Qt::LeftButton);
        QCOMPARE(log.events, QStringList{"down"});
        QVERIFY(button.isHeld());
        QVERIFY(button.isDown());
        QTest::mouseRelease(&button, Qt::LeftButton);
        QCOMPARE(log.events, QStringList({"down", "up"}));
        QVERIFY(!button.isHeld());
        // The separate reports come on top of the ordinary click, which still fires once per press
        // and release.
        QCOMPARE(clicked.count(), 1);
    }

    // A bulb exposure ends on release, even when the pointer left the button.
    void releaseOutsideStillEndsTheHold() {
        MouseDownUpButton button;
        button.resize(80, 40);
        button.show();
        Log log(button);
        QTest::mousePress(&button, Qt::LeftButton);
        QTest::mouseMove(&button, QPoint(300, 300));
        QCOMPARE(log.events, QStringList{"down"});
        // The point (300, 300) lies far outside the 80 x 40 button, where a plain QPushButton
        // would give no click.
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(300, 300));
        QCOMPARE(log.events, QStringList({"down", "up"}));
    }

    void otherMouseButtonsAreIgnored() {
        MouseDownUpButton button;
        button.show();
        Log log(button);
        QTest::mousePress(&button, Qt::RightButton);
        QTest::mouseRelease(&button, Qt::RightButton);
        QVERIFY(log.events.isEmpty());
    }

    void spaceKeyReportsPressAndRelease() {
        MouseDownUpButton button;
        button.show();
        button.setFocus();
        Log log(button);
        QTest::keyPress(&button, Qt::Key_Space);
        // Auto-repeat while the key is held is not a new press.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
        // Sent directly because QTest::keyPress() cannot set the auto-repeat flag, the last
        // argument of the event above.
        QApplication::sendEvent(&button, &repeat);
        QCOMPARE(log.events, QStringList{"down"});
        QTest::keyRelease(&button, Qt::Key_Space);
        QCOMPARE(log.events, QStringList({"down", "up"}));
        // A key release from a mouse hold does not end it.
        QTest::mousePress(&button, Qt::LeftButton);
        QTest::keyRelease(&button, Qt::Key_Space);
        // The list is "down", "up", "down" here: the key release added nothing, and the mouse
        // release below brings the fourth entry.
        QCOMPARE(log.events.size(), 3);
        QTest::mouseRelease(&button, Qt::LeftButton);
        QCOMPARE(log.events, QStringList({"down", "up", "down", "up"}));
    }

    void disabledButtonReportsNothing() {
        MouseDownUpButton button;
        button.show();
        button.setEnabled(false);
        Log log(button);
        QTest::mousePress(&button, Qt::LeftButton);
        QTest::mouseRelease(&button, Qt::LeftButton);
        QTest::keyPress(&button, Qt::Key_Space);
        QTest::keyRelease(&button, Qt::Key_Space);
        QVERIFY(log.events.isEmpty());
    }

    // Disabling or hiding a held button would swallow the release; it is reported then.
    void disablingOrHidingWhileHeldReleases_data() {
        QTest::addColumn<bool>("hide");
        QTest::newRow("disable") << false;
        QTest::newRow("hide") << true;
    }
    void disablingOrHidingWhileHeldReleases() {
        QFETCH(bool, hide);
        MouseDownUpButton button;
        button.show();
        Log log(button);
        QTest::mousePress(&button, Qt::LeftButton);
        if (hide)
            button.hide();
        else
            button.setEnabled(false);
        // Checked without running the event loop, so the "up" must be reported within the hide()
        // or setEnabled() call itself.
        QCOMPARE(log.events, QStringList({"down", "up"}));
        QVERIFY(!button.isHeld());
        QTest::mouseRelease(&button, Qt::LeftButton);
        // The real release arrives after the hold has already ended and must not add a second
        // "up".
        QCOMPARE(log.events.size(), 2);
    }
};

QTEST_MAIN(TestMouseDownUpButton)
#include "tst_mousedownupbutton.moc"
