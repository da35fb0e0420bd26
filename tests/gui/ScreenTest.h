#pragma once

#include "widgets/ZunoStyle.h"
#include "widgets/ZunoTexts.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWidget>

// What the screen suites share: the application's look and texts, and the
// screenshots they leave under the build folder for people to look at.
namespace ScreenTest {

inline QString screenshotDir() {
    return QStringLiteral(ZUNO_TEST_OUTPUT_DIR "/screenshots");
}

// Call from initTestCase(), after isolateUserStores().
inline bool prepareApplication() {
    ZunoStyle::apply(*qApp);
    return ZunoTexts::install() && QDir().mkpath(screenshotDir());
}

inline bool saveScreenshot(QWidget& view, const QString& name) {
    return view.grab().save(screenshotDir() + u'/' + name + QStringLiteral(".png"));
}

} // namespace ScreenTest
