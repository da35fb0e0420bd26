#include "SourceScan.h"
#include "widgets/ZunoIcons.h"
#include "widgets/ZunoStyle.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QTest>

// Every picture the screens name must render, at the sizes they use.
class TestIcons : public QObject {
    Q_OBJECT

    QStringList listedNames() const {
        QStringList names;
        for (const QStringList& row :
             SourceScan::readmeRows(ZUNO_SOURCE_DIR "/resources/icons/README.md"))
            names << row[0];
        return names;
    }

private slots:
    void initTestCase() {
        ZunoStyle::apply(*qApp);
        QVERIFY2(listedNames().size() >= 100, "the icon list is missing or short");
    }

    void listedNameRenders_data() {
        QTest::addColumn<QString>("name");
        for (const QString& name : listedNames())
            QTest::newRow(qPrintable(name)) << name;
    }
    void listedNameRenders() {
        QFETCH(QString, name);
        // The SVG renderer warns about anything it cannot draw.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        for (int extent : {16, 48}) {
            const QImage image = ZunoIcons::pixmap(name, extent).toImage();
            QVERIFY2(!image.isNull(), qPrintable(name));
            // Something must actually be drawn: not a fully transparent picture.
            bool drawn = false;
            for (int y = 0; y < image.height() && !drawn; ++y)
                for (int x = 0; x < image.width() && !drawn; ++x)
                    drawn = qAlpha(image.pixel(x, y)) > 0;
            QVERIFY2(drawn, qPrintable(name + " renders empty at " + QString::number(extent)));
        }
        QVERIFY(!ZunoIcons::icon(name).isNull());
    }

    // The resource holds exactly the listed pictures: none undocumented, none forgotten.
    void resourceMatchesList() {
        QStringList listed = listedNames();
        QStringList available = ZunoIcons::availableNames();
        listed.sort();
        available.sort();
        QCOMPARE(available, listed);
    }

    // A disabled button must look disabled on the dark theme, also with
    // white artwork, which the style's own greying leaves white.
    void disabledRenderingIsDimmed() {
        const QIcon icon = ZunoIcons::icon(QStringLiteral("ico_default"));
        const auto strongestAlpha = [&](QIcon::Mode mode) {
            const QImage image = icon.pixmap(QSize(32, 32), mode).toImage();
            int alpha = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    alpha = qMax(alpha, qAlpha(image.pixel(x, y)));
            return alpha;
        };
        const int normal = strongestAlpha(QIcon::Normal);
        QVERIFY(normal > 200);
        QVERIFY(strongestAlpha(QIcon::Disabled) < normal / 2);
    }

    // Names formed at run time from a pattern.
    void formedNamesResolve() {
        QStringList names;
        for (int step = 1; step <= 3; ++step)
            for (const char* dir : {"near", "far"})
                for (const char* state : {"normal", "pressed", "disable"})
                    names
                        << QStringLiteral("ico_manualfocus_%1%2_%3").arg(dir).arg(step).arg(state);
        for (const char* colour : {"green", "red", "white"})
            names << QStringLiteral("ico_maskgrids_%1").arg(colour);
        QCOMPARE(ZunoIcons::missingNames(names), QStringList());
    }

    // Any picture name written in the sources must exist.
    void namesInSourcesResolve() {
        static const QRegularExpression pattern(
            QStringLiteral("\"((?:ico|icon|ioc|wifi|btn)_[A-Za-z0-9_]+)\""));
        QStringList missing;
        for (const auto& [name, file] : SourceScan::literals(ZUNO_SOURCE_DIR "/src", pattern)) {
            if (!ZunoIcons::exists(name))
                missing << name + " (" + file + ")";
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    }

    void missingNameIsReported() {
        QTest::ignoreMessage(QtWarningMsg, "ZunoIcons: no picture named \"ico_no_such_picture\"");
        QTest::ignoreMessage(QtWarningMsg, "ZunoIcons: no picture named \"\"");
        QVERIFY(ZunoIcons::pixmap(QStringLiteral("ico_no_such_picture"), 32).isNull());
        QCOMPARE(ZunoIcons::missingNames({"ico_default", "ico_no_such_picture", ""}),
                 QStringList({"ico_no_such_picture", ""}));
        QVERIFY(!ZunoIcons::exists(QStringLiteral("../icons/ico_default")));
    }

    void pixmapGeometry() {
        // Kept aspect: a 126 x 84 background fits a 252 x 252 square at 252 x 168, centred.
        QImage bg = ZunoIcons::pixmap("ico_histogram_luma_bg", QSize(252, 252)).toImage();
        QCOMPARE(bg.size(), QSize(252, 252));
        QCOMPARE(qAlpha(bg.pixel(126, 20)), 0);
        QVERIFY(qAlpha(bg.pixel(126, 126)) > 0);
        QCOMPARE(ZunoIcons::naturalSize("ico_histogram_luma_bg"), QSize(126, 84));
        // Device pixel ratio doubles the pixels, not the logical size.
        QPixmap hi = ZunoIcons::pixmap("ico_default", 24, 2.0);
        QCOMPARE(hi.size(), QSize(48, 48));
        QCOMPARE(hi.deviceIndependentSize(), QSizeF(24, 24));
        // Stretched grids cover the whole live-view picture.
        QImage grid =
            ZunoIcons::pixmap("ico_maskgrids_white", QSize(300, 100), 1.0, Qt::IgnoreAspectRatio)
                .toImage();
        QVERIFY(qAlpha(grid.pixel(100, 50)) > 0); // the first vertical third line
    }

    // A sheet of every picture on the dark background, for people to look at.
    void saveGallery() {
        QWidget gallery;
        gallery.setAutoFillBackground(true);
        auto* grid = new QGridLayout(&gallery);
        const QStringList names = listedNames();
        const int columns = 10;
        for (int i = 0; i < names.size(); ++i) {
            auto* cell = new QWidget;
            auto* layout = new QVBoxLayout(cell);
            layout->setContentsMargins(2, 2, 2, 2);
            auto* row = new QHBoxLayout;
            for (int extent : {48, 24, 16}) {
                auto* picture = new QLabel;
                picture->setPixmap(ZunoIcons::pixmap(names[i], extent));
                picture->setAlignment(Qt::AlignCenter);
                row->addWidget(picture);
            }
            layout->addLayout(row);
            auto* caption = new QLabel(names[i]);
            QFont small = caption->font();
            small.setPixelSize(9);
            caption->setFont(small);
            caption->setAlignment(Qt::AlignCenter);
            layout->addWidget(caption);
            grid->addWidget(cell, i / columns, i % columns);
        }
        gallery.resize(gallery.sizeHint());
        const QString path = ZUNO_TEST_OUTPUT_DIR "/icon-gallery.png";
        QVERIFY(gallery.grab().save(path));
        qInfo("icon gallery: %s", qPrintable(path));
    }
};

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
