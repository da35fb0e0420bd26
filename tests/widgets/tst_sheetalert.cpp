/*
 * Drives message boxes on a shown window with simulated keys and clicks, and checks the answers
 * their callbacks record. init() makes a new window for each test and each data row, and cleanup()
 * destroys it together with any child alert left open. Alerts are held in QPointers, which turn
 * null once the box is deleted. One test runs from a table of forms and actions; the others cover
 * the alert with several choices and a context that goes away early.
 */
#include "widgets/SheetAlert.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace Qt::StringLiterals;

// The window's alerts: which button Return and Escape take for each form,
// what the answer says, that it comes once, and never to a context that is
// gone.
class TestSheetAlert : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 300);
        m_window->show();
        // An alert is opened on top of this window, so it must be on screen first. A failure here
        // keeps the test function from running.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    void keysAndClicksAnswer_data() {
        QTest::addColumn<QString>("form");
        // "Return", "Escape" or the title of the button clicked.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("answer"); // 1 accepted, 0 not
        QTest::newRow("Return accepts") << u"plain"_s << u"Return"_s << 1;
        QTest::newRow("Escape rejects") << u"plain"_s << u"Escape"_s << 0;
        QTest::newRow("the reject button") << u"plain"_s << u"No"_s << 0;
        // For the destructive form both keys must answer no, so that accepting takes a click on
        // its button.
        QTest::newRow("destructive: Return keeps") << u"destructive"_s << u"Return"_s << 0;
        QTest::newRow("destructive: Escape keeps") << u"destructive"_s << u"Escape"_s << 0;
        QTest::newRow("destructive: its button") << u"destructive"_s << u"Yes"_s << 1;
        QTest::newRow("one button: Return") << u"single"_s << u"Return"_s << 1;
    }
    void keysAndClicksAnswer() {
        QFETCH(QString, form);
        QFETCH(QString, action);
        QFETCH(int, answer);
        QList<bool> answers;
        const auto record = [&](bool accepted) { answers << accepted; };
        // The single form passes an empty reject title, which leaves Yes as the button Return
        // takes.
        const QString no = form == u"single" ? QString() : u"No"_s;
        const QPointer<QMessageBox> alert =
            form == u"destructive"
                ? SheetAlert::openDestructive(m_window.get(), this, u"Title"_s, u"Delete?"_s,
                                              QString(), u"Yes"_s, no, record)
                : SheetAlert::open(m_window.get(), this, u"Title"_s, u"Go on?"_s, QString(),
                                   u"Yes"_s, no, record);
        QVERIFY(alert);
        QCOMPARE(alert->windowModality(), Qt::WindowModal);
        QVERIFY(QTest::qWaitForWindowExposed(alert));
        if (action == u"Return" || action == u"Escape") {
            QTest::keyClick(alert, action == u"Return" ? Qt::Key_Return : Qt::Key_Escape);
        } else {
            QAbstractButton* button = nullptr;
            // The action is a button title here. A title that no button has leaves the pointer
            // null and fails the check below before the click.
            for (QAbstractButton* candidate : alert->buttons())
                if (candidate->text() == action)
                    button = candidate;
            QVERIFY(button);
            button->click();
        }
        // Comparing the whole list checks the count too: a missing or second callback fails just
        // like a wrong value.
        QCOMPARE(answers, QList<bool>{answer == 1});
        // The box may be deleted in a later pass of the event loop, so this polls instead of
        // checking once.
        QTRY_VERIFY(!alert); // closed and deleted
    }

    void askTellsWhichButtonOrNone() {
        QList<int> answers;
        // The answer is an index into this list: Stop 0, Leave 1, Keep 2. The 1 and 2 passed after
        // it pick the default and the escape button.
        const QList<SheetAlert::Choice> choices{{u"Stop"_s, QMessageBox::DestructiveRole, {}},
                                                {u"Leave"_s, QMessageBox::AcceptRole, {}},
                                                {u"Keep"_s, QMessageBox::RejectRole, {}}};
        QPointer<QMessageBox> alert = SheetAlert::ask(
            m_window.get(), this, QMessageBox::Question, u"Title"_s, u"<b>Running</b>"_s,
            u"Shot 2 of 5"_s, choices, 1, 2, [&](int chosen) { answers << chosen; });
        // What the box sent is never read as markup.
        QCOMPARE(alert->textFormat(), Qt::PlainText);
        QCOMPARE(alert->icon(), QMessageBox::Question);
        QCOMPARE(alert->defaultButton()->text(), u"Leave"_s);
        QCOMPARE(alert->escapeButton()->text(), u"Keep"_s);
        // Return must take the default at index 1, although the destructive choice is listed
        // first.
        QTest::keyClick(alert, Qt::Key_Return);
        QCOMPARE(answers, QList<int>{1});

        alert =
            SheetAlert::ask(m_window.get(), this, QMessageBox::Question, u"Title"_s, u"Running"_s,
                            QString(), choices, 1, 2, [&](int chosen) { answers << chosen; });
        alert->close();
        // The 1 is still there from the first alert. Closing the second without a key or click
        // adds -1, not 2, the index of the escape button.
        QCOMPARE(answers, (QList<int>{1, -1}));
    }

    void noAnswerOnceTheContextIsGone() {
        auto context = std::make_unique<QObject>();
        int answers = 0;
        const QPointer<QMessageBox> alert =
            SheetAlert::open(m_window.get(), context.get(), u"Title"_s, u"Go on?"_s, QString(),
                             u"Yes"_s, u"No"_s, [&](bool) { ++answers; });
        // The context must be gone before the close, which is what could trigger an answer. The
        // counter outlives both, so a stray callback shows as 1.
        context.reset();
        alert->close();
        QCOMPARE(answers, 0);
    }

private:
    std::unique_ptr<QWidget> m_window;
};

// Supplies a main() that creates the QApplication before any test makes a widget. The moc include
// is needed because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestSheetAlert)
#include "tst_sheetalert.moc"
