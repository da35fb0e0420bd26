#include "BorderedImageView.h"
#include "BorderedView.h"
#include "LayerView.h"
#include "MouseDownUpButton.h"
#include "SpinnerView.h"
#include "StopwatchLabel.h"
#include "ZunoIcons.h"
#include "ZunoStyle.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <QApplication>
#include <QTest>

#include <cstdlib>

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

    // On the dark theme an unchecked box still shows its outline, and a
    // checked one shows its mark.
    void checkBoxesReadOnTheDarkTheme() {
        ZunoStyle::apply(*qApp);
        const auto indicator = [](bool checked) {
            QCheckBox box;
            box.setChecked(checked);
            box.resize(box.sizeHint());
            return box.grab().toImage().copy(0, 0, box.height(), box.height());
        };
        const auto distinctFromBackground = [](const QImage& image) {
            int count = 0;
            const QColor background(33, 42, 49);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (std::abs(c.red() - background.red()) +
                            std::abs(c.green() - background.green()) +
                            std::abs(c.blue() - background.blue()) >
                        120)
                        ++count;
                }
            return count;
        };
        const QImage unchecked = indicator(false);
        const QImage checked = indicator(true);
        // A whole outline of a 14 px box, not a few corner pixels.
        QVERIFY2(distinctFromBackground(unchecked) > 40, "unchecked box has no visible outline");
        QVERIFY2(distinctFromBackground(checked) > distinctFromBackground(unchecked) + 5,
                 "checked box shows no mark");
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
