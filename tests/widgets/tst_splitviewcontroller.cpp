/*
 * Checks how SplitViewController sizes, collapses, restores and removes its panes. Most tests use
 * a shown 1000 x 600 split with a fixed 200-pixel panel at index 0 and a flexible workspace beside
 * it. Widths are polled with QTRY_COMPARE, because layout may settle only after events have run,
 * while return values and collapse state are checked at once.
 */
#include "widgets/SplitViewController.h"

#include <QSignalSpy>
#include <QTest>

class TestSplitViewController : public QObject {
    Q_OBJECT

    struct Fixture {
        SplitViewController split;
        QWidget* panel = new QWidget;
        QWidget* workspace = new QWidget;
        Fixture() {
            split.addFixedPane(panel, 200);
            split.addPane(workspace, 100);
            split.resize(1000, 600);
            split.show();
            // Kept as a flag for the tests to verify, since a QVERIFY here would leave only the
            // constructor and let the test go on. The initialiser below runs before this body, so
            // it does not overwrite the result.
            exposed = QTest::qWaitForWindowExposed(&split);
        }
        bool exposed = false;
    };

private slots:
    void fixedPaneKeepsItsWidth() {
        Fixture f;
        QVERIFY(f.exposed);
        QCOMPARE(f.panel->width(), 200);
        f.split.resize(1400, 600);
        // The panel stays at 200, so the workspace takes all the added width, less the handle
        // between them.
        QTRY_COMPARE(f.workspace->width(), 1400 - 200 - f.split.handleWidth());
        QCOMPARE(f.panel->width(), 200);
    }

    void collapseAndExpandWithoutAnimation() {
        Fixture f;
        QVERIFY(f.exposed);
        QSignalSpy finished(&f.split, &SplitViewController::collapseFinished);
        QVERIFY(f.split.setPaneCollapsed(0, true, false));
        QVERIFY(f.split.isPaneCollapsed(0));
        QCOMPARE(finished.count(), 1);
        // The workspace gets the full 1000 pixels: with the panel collapsed, no handle takes any
        // width.
        QTRY_COMPARE(f.workspace->width(), 1000);
        // Already collapsed: nothing to do.
        QVERIFY(!f.split.setPaneCollapsed(0, true, false));
        QVERIFY(f.split.togglePane(0, false));
        QVERIFY(!f.split.isPaneCollapsed(0));
        QTRY_COMPARE(f.panel->width(), 200);
        // Both limits must return to 200; otherwise the pane would be visible again but no longer
        // fixed.
        QCOMPARE(f.panel->minimumWidth(), 200);
        QCOMPARE(f.panel->maximumWidth(), 200);
    }

    // Two toggles during one animation start only one animation.
    void requestsDuringAnimationAreRefused() {
        Fixture f;
        QVERIFY(f.exposed);
        f.split.setAnimationDuration(150);
        QSignalSpy finished(&f.split, &SplitViewController::collapseFinished);
        QVERIFY(f.split.togglePane(0));
        QVERIFY(f.split.isAnimating());
        // Refused, not queued: the finished count below reaches 1 with the pane collapsed, and a
        // fresh toggle is needed to expand it.
        QVERIFY(!f.split.togglePane(0));
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(f.split.isPaneCollapsed(0));
        QCOMPARE(finished.at(0).at(1).toBool(), true);
        QVERIFY(f.split.togglePane(0));
        QTRY_COMPARE(finished.count(), 2);
        QVERIFY(!f.split.isPaneCollapsed(0));
        QTRY_COMPARE(f.panel->width(), 200);
        QCOMPARE(f.panel->minimumWidth(), 200);
    }

    void nonCollapsiblePaneAndBadIndex() {
        SplitViewController split;
        split.addPane(new QWidget, 0, QWIDGETSIZE_MAX, false);
        QVERIFY(!split.setPaneCollapsed(0, true, false));
        // The split holds one pane, so index 3 is past the end and -1 before the start; both give
        // false.
        QVERIFY(!split.setPaneCollapsed(3, true, false));
        QVERIFY(!split.isPaneCollapsed(-1));
    }

    // A bounded pane comes back at the width it had.
    void expandRestoresPreviousExtent() {
        SplitViewController split;
        auto* side = new QWidget;
        split.addPane(side, 150, 400);
        split.addPane(new QWidget, 100);
        split.resize(1000, 400);
        split.show();
        QVERIFY(QTest::qWaitForWindowExposed(&split));
        split.setSizes({300, 699});
        // Waits for 300 to take effect before collapsing, as that is the width to be remembered.
        // It differs from both limits, 150 and 400, so restoring either of them would fail.
        QTRY_COMPARE(side->width(), 300);
        QVERIFY(split.setPaneCollapsed(0, true, false));
        QVERIFY(split.setPaneCollapsed(0, false, false));
        QTRY_COMPARE(side->width(), 300);
        QCOMPARE(side->minimumWidth(), 150);
        QCOMPARE(side->maximumWidth(), 400);
    }

    void removeAllPanesEmptiesTheSplit() {
        Fixture f;
        QVERIFY(f.exposed);
        QPointer<QWidget> panel = f.panel;
        f.split.removeAllPanes();
        QCOMPARE(f.split.count(), 0);
        // QPointer turns null when its widget is destroyed. No events run in between, so the panes
        // must be deleted at once.
        QVERIFY(panel.isNull());
        f.split.addPane(new QWidget);
        // A pane added after the removal gets index 0 again and can be collapsed.
        QVERIFY(f.split.setPaneCollapsed(0, true, false));
    }
};

QTEST_MAIN(TestSplitViewController)
#include "tst_splitviewcontroller.moc"
