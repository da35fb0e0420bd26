// The processor the window spends on live view at the default frame rate,
// with histogram and peaking on, in the real workspace (offscreen) against
// the project's simulator run as a process of its own, so that only the
// window's work is counted: process CPU time against wall time, as a share
// of one core. Beside it, the same measured with the frame rate unpaced.
//
//   bench_liveviewcpu [seconds per case (default 5)]

#include "BenchMeasure.h"
#include "TestEnvironment.h"
#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "capture/LiveViewSession.h"
#include "link/table/CameraConfigModel.h"
#include "screens/capture/CaptureViewController.h"
#include "widgets/ZunoStyle.h"
#include "widgets/ZunoTexts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <functional>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr int kWaitMs = 30000;

struct CpuResult {
    double cpuPercent = 0;
    double framesPerSecond = 0;
};

// Live view on at `rate` for `seconds`, measured from the first frame.
CpuResult measure(CaptureViewController& view, int rate, double seconds) {
    ZUNODefaults::setLiveViewFrameRate(rate);
    view.activeButton()->click();
    if (!runUntil(
            [&view] {
                return view.session()->state() == LiveViewSession::State::On &&
                       view.frameStats().frameCount() > 0;
            },
            kWaitMs)) {
        std::fputs("live view did not start\n", stderr);
        std::exit(1);
    }
    runEventsFor(500); // past the first frames' one-off work
    int shown = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&view, &CaptureViewController::frameShown, [&shown] { ++shown; });
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runEventsFor(qint64(seconds * 1000));
    const double elapsed = double(wall.elapsed()) / 1000;
    CpuResult result;
    result.cpuPercent = (processCpuSeconds() - cpuBefore) / elapsed * 100;
    result.framesPerSecond = shown / elapsed;
    QObject::disconnect(counting);
    view.activeButton()->click();
    runUntil([&view] { return view.session()->state() == LiveViewSession::State::Off; }, kWaitMs);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    isolateUserStores();
    QApplication app(argc, argv);
    ZunoStyle::apply(app);
    ZunoTexts::install();
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.debug=false"));
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;

    QProcess simulator;
    simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    simulator.start(QStringLiteral(ZUNO_BOX_SIM_PATH),
                    {QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
                     QStringLiteral("--port"), QStringLiteral("0")});
    int port = 0;
    const QRegularExpression listening(QStringLiteral("listening on .*:(\\d+)"));
    QByteArray printed;
    while (port == 0 && simulator.waitForReadyRead(10000)) {
        printed += simulator.readAllStandardOutput();
        const auto match = listening.match(QString::fromUtf8(printed));
        if (match.hasMatch())
            port = match.captured(1).toInt();
    }
    if (port == 0) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }

    ZUNODefaults::setIPAddress(QStringLiteral("127.0.0.1:%1").arg(port));
    ZUNODefaults::setCameraName(QStringLiteral("Canon"));
    ZUNODefaults::setCameraModel(QStringLiteral("Canon EOS 80D"));
    CameraConfigModel::sharedClient().cameraConfigWithCameraName(QStringLiteral("Canon"));
    ZUNODefaults::setHistogram(true);
    ZUNODefaults::setFocusPeaking(true);
    RunFlags::sharedInstance().setCurrConnStatus(2);

    CaptureViewController view;
    view.resize(1100, 800);
    view.show();
    QCoreApplication::processEvents();

    const CpuResult paced = measure(view, 30, seconds);
    const CpuResult unpaced = measure(view, 0, seconds);
    std::printf("workspace with histogram and peaking against the simulator: %.1f fps shown at "
                "the default rate, %.1f fps unpaced (%.1f %% of a core)\n",
                paced.framesPerSecond, unpaced.framesPerSecond, unpaced.cpuPercent);
    std::printf("liveview 30fps cpu-percent %.1f\n", paced.cpuPercent);
    std::printf("ratio liveview-cpu paced-unpaced %.3f\n", paced.cpuPercent / unpaced.cpuPercent);
    simulator.terminate();
    simulator.waitForFinished(5000);
    return 0;
}
