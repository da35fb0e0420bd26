#include "ScreenTest.h"
#include "TestSandbox.h"
#include "screens/capture/SessionSheet.h"
#include "session/SessionStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// The session sheet: its live preview of the next name, the template's
// errors, and the settings it hands back.
class SessionSheetTest : public QObject {
    Q_OBJECT

    SessionStore m_store;

    static QDateTime fixedNow() { return QDateTime(QDate(2027, 1, 4), QTime(17, 30, 0)); }

private slots:
    void initTestCase() {
        isolateUserStores();
        QVERIFY(ScreenTest::prepareApplication());
        SessionSettings known;
        known.name = QStringLiteral("Catalogue");
        known.nameTemplate = QStringLiteral("{session}/{counter:3}.{ext}");
        known.creator = QStringLiteral("Ana Ruiz");
        known.keywords = {QStringLiteral("spring"), QStringLiteral("look 4")};
        known.hook = {QStringLiteral("/usr/bin/copy to"), QStringLiteral("--fast")};
        QVERIFY(m_store.save(known));
        m_store.takeCounter(known.name);
    }

    // Typed a key at a time, the preview follows; an unknown token shows its
    // error and the session cannot be used.
    void previewFollowsTheTemplate() {
        SessionSheet sheet(m_store, QStringLiteral("Canon EOS R5"));
        sheet.setNow(fixedNow);
        sheet.nameBox()->setCurrentText(QStringLiteral("Studio"));
        QCOMPARE(sheet.previewLabel()->text(), QStringLiteral("IMG_0001.JPG"));
        QTest::keyClicks(sheet.templateEdit(),
                         QStringLiteral("{session}/{date:yyyyMMdd}_{counter:4}"));
        QCOMPARE(sheet.previewLabel()->text(), QStringLiteral("Studio/20270104_0001.JPG"));
        QVERIFY(sheet.useButton()->isEnabled());
        QTest::keyClicks(sheet.templateEdit(), QStringLiteral("_{lens}"));
        QCOMPARE(sheet.previewLabel()->text(), QStringLiteral("Unknown token {lens}"));
        QVERIFY(!sheet.useButton()->isEnabled());
        sheet.show();
        QVERIFY(ScreenTest::saveScreenshot(sheet, QStringLiteral("session-sheet-error")));
        QTest::keyClick(sheet.templateEdit(), Qt::Key_Backspace);
        QCOMPARE(sheet.previewLabel()->text(), QStringLiteral("\"{\" without \"}\" at 39"));
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(sheet.templateEdit(), Qt::Key_Backspace);
        QTest::keyClicks(sheet.templateEdit(), QStringLiteral("_{camera}"));
        QCOMPARE(sheet.previewLabel()->text(),
                 QStringLiteral("Studio/20270104_0001_Canon EOS R5.JPG"));
        QVERIFY(ScreenTest::saveScreenshot(sheet, QStringLiteral("session-sheet")));
    }

    // A known session fills the sheet, with its next counter in the
    // preview; Use hands back what the fields say.
    void knownSessionIsShownAndChosen() {
        SessionSheet sheet(m_store, QString());
        sheet.setNow(fixedNow);
        QSignalSpy chosen(&sheet, &SessionSheet::chosen);
        sheet.nameBox()->setCurrentText(QStringLiteral("Catalogue"));
        QCOMPARE(sheet.templateEdit()->text(), QStringLiteral("{session}/{counter:3}.{ext}"));
        QCOMPARE(sheet.previewLabel()->text(), QStringLiteral("Catalogue/002.JPG"));
        auto* intoJpeg = sheet.findChild<QCheckBox*>();
        intoJpeg->setChecked(true);
        sheet.useButton()->click();
        QCOMPARE(chosen.size(), 1);
        const auto settings = chosen.at(0).at(0).value<SessionSettings>();
        SessionSettings expected = *m_store.session(QStringLiteral("Catalogue"));
        expected.metadataIntoJpeg = true;
        QCOMPARE(settings, expected);
    }

    void noSessionHandsBackNone() {
        SessionSheet sheet(m_store, QString());
        QSignalSpy chosen(&sheet, &SessionSheet::chosen);
        sheet.nameBox()->setCurrentText(QStringLiteral("Catalogue"));
        sheet.noSessionButton()->click();
        QCOMPARE(chosen.size(), 1);
        QVERIFY(chosen.at(0).at(0).value<SessionSettings>().name.isEmpty());
    }
};

QTEST_MAIN(SessionSheetTest)
#include "tst_sessionsheet.moc"
