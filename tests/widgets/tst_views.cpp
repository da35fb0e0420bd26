#include "BorderedImageView.h"
#include "BorderedView.h"
#include "LayerView.h"
#include "MouseDownUpButton.h"
#include "SpinnerView.h"
#include "StopwatchLabel.h"
#include "ZunoIcons.h"
#include "ZunoStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <QApplication>
#include <QTest>

class TestViews : public QObject {
    Q_OBJECT

private slots:
    void styleIsAppliedOnce() {
        QVERIFY(ZunoStyle::apply(*qApp));
        QVERIFY(!ZunoStyle::apply(*qApp));
        QCOMPARE(qApp->palette().color(QPalette::Window), QColor(33, 42, 49));
        QVERIFY(qApp->styleSheet().contains("QSplitter::handle"));
        QWidget plain;
        QCOMPARE(plain.palette().color(QPalette::Window), QColor(33, 42, 49));
        QCOMPARE(plain.palette().color(QPalette::WindowText), QColor(Qt::white));
    }

    void layerViewPaintsItsBackground() {
        LayerView view(QColor(33, 42, 49));
        view.resize(20, 20);
        const QImage image = view.grab().toImage();
        QCOMPARE(image.pixelColor(10, 10), QColor(33, 42, 49));
        QCOMPARE(image.pixelColor(0, 0), QColor(33, 42, 49));
    }

    // The border: one pixel of white 0.8 at 50 % over the background.
    void borderedViewDrawsOnePointBorder() {
        BorderedView view;
        view.setBackgroundColor(Qt::black);
        view.resize(20, 20);
        QImage image = view.grab().toImage();
        const QColor edge = image.pixelColor(0, 10);
        QVERIFY2(qAbs(edge.red() - 102) <= 2, qPrintable(edge.name()));
        QCOMPARE(image.pixelColor(19, 19), edge);
        QCOMPARE(image.pixelColor(1, 10), QColor(Qt::black));
        view.setBorderVisible(false);
        QCOMPARE(view.grab().toImage().pixelColor(0, 10), QColor(Qt::black));
    }

    void imageViewScalesProportionally() {
        BorderedImageView view;
        view.setBackgroundColor(Qt::black);
        view.resize(202, 102);
        QImage red(40, 40, QImage::Format_RGB32);
        red.fill(Qt::red);
        view.setImage(red);
        // A square inside 200 x 100 becomes 100 x 100, centred.
        QCOMPARE(view.displayedRect(), QRect(51, 1, 100, 100));
        const QImage shot = view.grab().toImage();
        QCOMPARE(shot.pixelColor(100, 50), QColor(Qt::red));
        QCOMPARE(shot.pixelColor(20, 50), QColor(Qt::black));
    }

    void imageViewShowsNamedPictures() {
        BorderedImageView view;
        view.resize(100, 100);
        QVERIFY(view.setImageName("ico_preview_default"));
        QCOMPARE(view.imageSize(), QSize(48, 32));
        QVERIFY(view.hasImage());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no picture named"));
        QVERIFY(!view.setImageName("ico_missing"));
        QVERIFY(!view.hasImage());
        QVERIFY(view.displayedRect().isEmpty());
    }

    // The components together in the application's look, for people to look at.
    void saveComponentSheet() {
        QWidget sheet;
        sheet.setAutoFillBackground(true);
        auto* row = new QHBoxLayout(&sheet);
        auto* preview = new BorderedImageView;
        preview->setFixedSize(240, 160);
        preview->setImageName("ico_preview_default");
        row->addWidget(preview);
        auto* controls = new BorderedView;
        auto* column = new QVBoxLayout(controls);
        auto* shutter = new MouseDownUpButton;
        shutter->setIcon(ZunoIcons::icon("icon_button_trigger"));
        shutter->setIconSize(QSize(48, 48));
        shutter->setFlat(true);
        column->addWidget(shutter);
        auto* stopwatch = new StopwatchLabel;
        qint64 now = 0;
        stopwatch->setClock([&now] { return now; });
        stopwatch->start();
        now = 754'000;
        stopwatch->refresh();
        column->addWidget(stopwatch);
        column->addWidget(new QLabel("Shutter Speed  1/125"));
        row->addWidget(controls);
        auto* spinner = new SpinnerView;
        spinner->setFixedSize(150, 150);
        spinner->setDeterminate(true);
        spinner->setProgress(0.4);
        row->addWidget(spinner);
        sheet.resize(sheet.sizeHint());
        QVERIFY(sheet.grab().save(ZUNO_TEST_OUTPUT_DIR "/components.png"));
        QCOMPARE(stopwatch->text(), QString("12:34"));
    }
};

QTEST_MAIN(TestViews)
#include "tst_views.moc"
