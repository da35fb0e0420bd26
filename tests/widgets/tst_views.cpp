/*
 * Renders widgets with grab() and measures the pixels, or asks them for their geometry and text,
 * to check the application's style and the custom views. The style is set on the shared qApp and
 * stays there for later tests; those that depend on its colours call apply() themselves, so they
 * also work when run alone. Where layout, a pop-up list or a tooltip matters, the widget is shown
 * and the test waits until it is exposed. The last test saves a picture of several components
 * together.
 */
#include "widgets/BorderedImageView.h"
#include "widgets/BorderedView.h"
#include "widgets/ElidedLabel.h"
#include "widgets/LayerView.h"
#include "widgets/MouseDownUpButton.h"
#include "widgets/SpinnerView.h"
#include "widgets/StopwatchLabel.h"
#include "widgets/ZunoIcons.h"
#include "widgets/ZunoStyle.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <QApplication>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <cstdlib>

class TestViews : public QObject {
    Q_OBJECT

private slots:
    void styleIsAppliedOnce() {
        // Qt Test runs the slots in the order they are declared, and this must stay the first one
        // to call apply(): once the style is on, apply() returns false and this check fails.
        QVERIFY(ZunoStyle::apply(*qApp));
        QVERIFY(!ZunoStyle::apply(*qApp));
        QCOMPARE(qApp->palette().color(QPalette::Window), QColor(33, 42, 49));
        QVERIFY(qApp->styleSheet().contains("QSplitter::handle"));
        // Created after apply(), so it shows that new widgets inherit the palette without any
        // setup of their own.
        QWidget plain;
        QCOMPARE(plain.palette().color(QPalette::Window), QColor(33, 42, 49));
        QCOMPARE(plain.palette().color(QPalette::WindowText), QColor(Qt::white));
    }

    // On the dark theme an unchecked box still shows its outline, and a
    // checked one shows its mark.
    void checkBoxesReadOnTheDarkTheme() {
        ZunoStyle::apply(*qApp);
        // The box has no text, and the crop is a square as wide as the box is high, taken from the
        // left end where the indicator sits.
        const auto indicator = [](bool checked) {
            QCheckBox box;
            box.setChecked(checked);
            box.resize(box.sizeHint());
            return box.grab().toImage().copy(0, 0, box.height(), box.height());
        };
        // Counts pixels whose red, green and blue differences from the background add up to more
        // than 120. White differs by 222 + 213 + 206 = 641 and counts; (73, 82, 89) differs by
        // exactly 120 and does not.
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
        // An outline one pixel wide round a 14 px box has 4 × 14 − 4 = 52 pixels, so a limit of 40
        // still leaves room for softened corners.
        const QImage unchecked = indicator(false);
        const QImage checked = indicator(true);
        // A whole outline of a 14 px box, not a few corner pixels.
        QVERIFY2(distinctFromBackground(unchecked) > 40, "unchecked box has no visible outline");
        // Both boxes have an outline, so the mark has to show up as more than 5 pixels beyond the
        // unchecked count.
        QVERIFY2(distinctFromBackground(checked) > distinctFromBackground(unchecked) + 5,
                 "checked box shows no mark");
    }

    // A disabled control reads as disabled: its brightest pixel, text or
    // outline, is well below the enabled one's.
    void disabledControlsAreDimmed_data() {
        // The string picks the branch that builds the control. "caption" has no branch of its own
        // but falls to the final else, so a new kind without a branch would be tested as a QLabel.
        QTest::addColumn<QString>("kind");
        QTest::newRow("check box") << "check box";
        QTest::newRow("pop-up") << "pop-up";
        QTest::newRow("button") << "button";
        QTest::newRow("caption") << "caption";
    }
    void disabledControlsAreDimmed() {
        QFETCH(QString, kind);
        ZunoStyle::apply(*qApp);
        // Builds a new window for each call, so the enabled and disabled controls share no state.
        // The layout makes the control a child of the window, which deletes it on return.
        const auto brightest = [&](bool enabled) {
            QWidget window;
            window.setAutoFillBackground(true);
            auto* row = new QHBoxLayout(&window);
            QWidget* control = nullptr;
            if (kind == "check box") {
                control = new QCheckBox;
            } else if (kind == "pop-up") {
                auto* popup = new QComboBox;
                popup->addItem("Separate Channels");
                control = popup;
            } else if (kind == "button") {
                control = new QPushButton("Update");
            } else {
                control = new QLabel("Auto Download");
            }
            control->setEnabled(enabled);
            row->addWidget(control);
            window.resize(window.sizeHint());
            const QImage image = control->grab().toImage();
            // Lightness runs from 0 to 255. On a dark theme the highest value belongs to the text
            // or outline, so it stands for how strongly the control is drawn.
            int most = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    most = qMax(most, image.pixelColor(x, y).lightness());
            return most;
        };
        const int enabled = brightest(true);
        const int disabled = brightest(false);
        // Two limits work together: a clear step down from the enabled control, and below it a cap
        // tied to the style's disabled text colour. If the enabled control reaches 255, the
        // disabled one must stay under 205 and also within 10 of that colour's lightness.
        QVERIFY2(disabled < enabled - 50,
                 qPrintable(QString("%1 vs %2").arg(disabled).arg(enabled)));
        QVERIFY(disabled <= ZunoStyle::disabledTextColor().lightness() + 10);
    }

    // Fusion draws disabled menu text a second time in the palette's Light
    // colour, one pixel lower; in white that made disabled items look enabled.
    void disabledMenuItemsAreNotEtched() {
        ZunoStyle::apply(*qApp);
        QMenu menu;
        menu.addAction("Capture");
        QAction* album = menu.addAction("Album");
        album->setEnabled(false);
        menu.resize(menu.sizeHint());
        const QImage image = menu.grab().toImage();
        // Clipping to the image keeps the loops below on valid pixels, since pixelColor() can't
        // read outside it.
        const QRect item = menu.actionGeometry(album) & image.rect();
        // A white second copy of the text would push this to about 255 and break the upper limit.
        // The lower limit catches the opposite case, where the item is blank and would otherwise
        // pass.
        int brightest = 0;
        for (int y = item.top(); y <= item.bottom(); ++y)
            for (int x = item.left(); x <= item.right(); ++x)
                brightest = qMax(brightest, image.pixelColor(x, y).lightness());
        QVERIFY2(brightest <= ZunoStyle::disabledTextColor().lightness() + 10,
                 qPrintable(QString::number(brightest)));
        QVERIFY(brightest > ZunoStyle::backgroundColor().lightness() + 20); // the text is there
    }

    // A long pop-up opens a short list that scrolls, not one as tall as the
    // screen.
    void popUpListsAreBounded() {
        ZunoStyle::apply(*qApp);
        QComboBox popup;
        // Fifty items are far more than the list may show at once, so both the height limit and
        // the scroll range are put to the test.
        for (int count = 1; count <= 50; ++count)
            popup.addItem(QString::number(count));
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        popup.showPopup();
        QAbstractItemView* list = popup.view();
        // The list opens through the event loop, so this polls until it is visible before
        // measuring it.
        QTRY_VERIFY(list->isVisible());
        const int rowHeight = list->sizeHintForRow(0);
        QVERIFY(rowHeight > 0);
        // The spare row allows for margins: with a maximum of 10 visible items the viewport may be
        // 11 rows high, not 50. Qt ignores maxVisibleItems on a non-editable combo box when the
        // style asks for a menu-like pop-up, so this result depends on the style too.
        QVERIFY2(list->viewport()->height() <= (popup.maxVisibleItems() + 1) * rowHeight,
                 qPrintable(QString("%1 px").arg(list->viewport()->height())));
        // A scroll range above zero shows that the remaining items can still be reached.
        QVERIFY(list->verticalScrollBar()->maximum() > 0);
        popup.hidePopup();
    }

    void layerViewPaintsItsBackground() {
        LayerView view(QColor(33, 42, 49));
        view.resize(20, 20);
        const QImage image = view.grab().toImage();
        // The centre and the corner together show that the fill reaches the edge.
        QCOMPARE(image.pixelColor(10, 10), QColor(33, 42, 49));
        QCOMPARE(image.pixelColor(0, 0), QColor(33, 42, 49));
    }

    // The border: one pixel of white 0.8 at 50 % over the background.
    void borderedViewDrawsOnePointBorder() {
        BorderedView view;
        view.setBackgroundColor(Qt::black);
        view.resize(20, 20);
        QImage image = view.grab().toImage();
        // White 0.8 is 204, and at 50 % over black that leaves 102; the tolerance of 2 covers
        // rounding.
        const QColor edge = image.pixelColor(0, 10);
        QVERIFY2(qAbs(edge.red() - 102) <= 2, qPrintable(edge.name()));
        // (19, 19) is the last pixel of a 20 × 20 view, so the right and bottom edges are covered
        // as well. (1, 10) lies just inside the left border and must already be background.
        QCOMPARE(image.pixelColor(19, 19), edge);
        QCOMPARE(image.pixelColor(1, 10), QColor(Qt::black));
        view.setBorderVisible(false);
        QCOMPARE(view.grab().toImage().pixelColor(0, 10), QColor(Qt::black));
    }

    void imageViewScalesProportionally() {
        BorderedImageView view;
        view.setBackgroundColor(Qt::black);
        // One border pixel on each side leaves 200 × 100 for the picture. The 40 × 40 square grows
        // to the full height of 100, and its left edge lands at 1 + (200 − 100) / 2 = 51.
        view.resize(202, 102);
        QImage red(40, 40, QImage::Format_RGB32);
        red.fill(Qt::red);
        view.setImage(red);
        // A square inside 200 x 100 becomes 100 x 100, centred.
        QCOMPARE(view.displayedRect(), QRect(51, 1, 100, 100));
        const QImage shot = view.grab().toImage();
        QCOMPARE(shot.pixelColor(100, 50), QColor(Qt::red));
        // x = 20 is left of the picture's edge at 51, so the background must show there.
        QCOMPARE(shot.pixelColor(20, 50), QColor(Qt::black));
    }

    void imageViewShowsNamedPictures() {
        BorderedImageView view;
        view.resize(100, 100);
        QVERIFY(view.setImageName("ico_preview_default"));
        QCOMPARE(view.imageSize(), QSize(48, 32));
        QVERIFY(view.hasImage());
        // Has to come before the call that logs the warning. It also makes the warning compulsory:
        // the test fails if no such message arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no picture named"));
        QVERIFY(!view.setImageName("ico_missing"));
        // A failed lookup also drops the picture set before it, so the view ends up empty instead
        // of showing an outdated image.
        QVERIFY(!view.hasImage());
        QVERIFY(view.displayedRect().isEmpty());
    }

    // A path that fits is shown whole; one that does not keeps both ends
    // around an ellipsis, paints exactly that, and gives itself whole as the
    // tooltip. text() stays the whole path either way.
    void elidedLabelKeepsBothEnds_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("deep") << "/home/anna/Pictures/Weddings/2026/Schmidt-Meier/Selects";
        QTest::newRow("temporary") << "/tmp/tst_gui_settingsview-cigbCY/home/Pictures";
        QTest::newRow("spaces") << "/media/anna/Card Reader/DCIM/100CANON";
    }
    void elidedLabelKeepsBothEnds() {
        QFETCH(QString, path);
        ElidedLabel label(path);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        // Sends the label the event that hovering would cause, aimed at its centre, and returns
        // the tooltip text that results. This avoids moving the real mouse pointer and waiting for
        // the hover delay.
        const auto toolTip = [&] {
            QToolTip::hideText();
            const QPoint at = label.rect().center();
            QHelpEvent help(QEvent::ToolTip, at, label.mapToGlobal(at));
            QApplication::sendEvent(&label, &help);
            return QToolTip::text();
        };

        // The boundary case: at exactly its preferred size the label must not shorten anything,
        // and it offers no tooltip because nothing is hidden.
        label.resize(label.sizeHint());
        QCOMPARE(label.shownText(), path);
        QVERIFY(!label.isElided());
        QCOMPARE(toolTip(), QString());

        // Half the preferred width can't hold the path, which forces the shortening.
        label.resize(label.sizeHint().width() / 2, label.sizeHint().height());
        const QString shown = label.shownText();
        QVERIFY(label.isElided());
        QVERIFY(shown.size() < path.size());
        // The ellipsis must have at least one character on either side. What stands before it has
        // to begin the path and what follows has to end it, as "/home/" and "/Selects" would in
        // "/home/…/Selects".
        const qsizetype ellipsis = shown.indexOf(QChar(0x2026));
        QVERIFY2(ellipsis > 0 && ellipsis < shown.size() - 1, qPrintable(shown));
        QVERIFY(path.startsWith(shown.left(ellipsis)));
        QVERIFY(path.endsWith(shown.mid(ellipsis + 1)));
        QVERIFY(label.fontMetrics().horizontalAdvance(shown) <= label.contentsRect().width());
        QCOMPARE(label.text(), path);
        QCOMPARE(toolTip(), path);
        QToolTip::hideText();

        // What is painted is the shortened text, not the whole one clipped.
        QLabel plain(shown);
        plain.resize(label.size());
        // An ordinary label with the shortened text and the same size must match pixel for pixel,
        // so ElidedLabel may not differ from QLabel in font, alignment or margins.
        QCOMPARE(label.grab().toImage(), plain.grab().toImage());
    }

    // However long the text, the label makes do with a few characters, asks
    // for no more than its maximum width, and so never widens a layout.
    void elidedLabelNeverWidensALayout() {
        // The repeated part has 22 characters, so the path is 11 + 14 × 22 = 319 characters long.
        const QString longPath = "/home/anna/" + QString("Very Long Folder Name/").repeated(14);
        ElidedLabel shortLabel("/home/anna/Pictures");
        ElidedLabel longLabel(longPath);
        // Equal minimums for a short and a very long path show that the length doesn't feed into
        // them.
        QCOMPARE(longLabel.minimumSizeHint(), shortLabel.minimumSizeHint());
        QVERIFY(longLabel.minimumSizeHint().width() <
                longLabel.fontMetrics().horizontalAdvance("/home/anna"));
        // For a text of one character the minimum must shrink too, or it would exceed the
        // preferred size.
        QVERIFY(ElidedLabel("/").minimumSizeHint().width() <= ElidedLabel("/").sizeHint().width());
        longLabel.setMaximumWidth(200);
        QCOMPARE(longLabel.sizeHint().width(), 200);

        QWidget row;
        auto* layout = new QHBoxLayout(&row);
        auto* label = new ElidedLabel(longPath);
        auto* button = new QPushButton("Clear Cache");
        layout->addWidget(label);
        layout->addWidget(button);
        // 300 px is too narrow for the whole path beside the button, so one of the two has to give
        // way.
        row.resize(300, row.sizeHint().height());
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        // A layout imposes its minimum size on its window, so a label that insisted on its full
        // text would push the row beyond 300. The checks that follow make sure that the label
        // gives up the space, while the button keeps its preferred width and stays inside the row.
        QCOMPARE(row.width(), 300);
        QVERIFY(button->width() >= button->sizeHint().width());
        QVERIFY(button->geometry().right() < row.width());
        QVERIFY(label->isElided());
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
        // The stopwatch reads this variable as its clock, so the elapsed time is exact and nothing
        // has to wait. It starts at 0, and 754,000 ms later is 12 × 60 + 34 seconds, shown as
        // "12:34".
        qint64 now = 0;
        stopwatch->setClock([&now] { return now; });
        stopwatch->start();
        now = 754'000;
        // Updates the text at once from the new clock value, before the sheet is measured and
        // drawn.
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
        // Checked after saving, so the picture is there to look at even when the time is wrong.
        QCOMPARE(stopwatch->text(), QString("12:34"));
    }
};

// Widgets and qApp need a QApplication, which this macro creates before the tests run.
QTEST_MAIN(TestViews)
#include "tst_views.moc"
