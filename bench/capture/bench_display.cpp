// Live view shown in the real workspace (offscreen, grid, histogram and
// peaking on, mirror and a quarter turn) against the frame command's own
// rate alone, both served by a minimal box on loopback in the same run; the
// GUI thread's time per shown frame, the whole process's CPU time per shown
// frame (every thread but the minimal box's own), how many shown frames the
// analysis (histogram + peaking) took, and the frame age at paint.
//
//   bench_display [seconds per case (default 3)] [aids]
//
// With "aids", zebras, false colour, the waveform and a reference overlay
// are on as well, and frames are asked for at the default 30 a second: the
// line "aids shown" says whether every frame still reaches the screen.

#include "BenchMeasure.h"
#include "LiveViewFrames.h"
#include "MiniBox.h"
#include "TestEnvironment.h"
#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "capture/LiveViewSession.h"
#include "capture/OverlayReferenceLoader.h"
#include "frames/AfFrameHeader.h"
#include "link/commands/GetAfareaLiveViewSocketClient.h"
#include "link/table/CameraConfigModel.h"
#include "screens/capture/CaptureViewController.h"
#include "widgets/ZunoStyle.h"
#include "widgets/ZunoTexts.h"

#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTimer>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <turbojpeg.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWaitMs = 30000;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The frame command alone, back to back from the GUI thread.
double commandRate(double seconds) {
    return frameCommandRate(QSizeF(640, 940), seconds);
}

struct DisplayResult {
    double framesPerSecond = 0;  // frames put on screen (each one shown)
    double paintedPerSecond = 0; // paints (several frames may share one)
    int delivered = 0;
    double guiMsPerFrame = 0;
    double cpuMs = 0; // every thread but the box's, over the round
    int painted = 0;
    qint64 ageMedian = 0;
    qint64 age95 = 0;
    quint64 analysed = 0;
};

// The workspace with live view on for `seconds`: frames painted per second.
DisplayResult displayRate(CaptureViewController& view, const MiniBox& box, double seconds) {
    QPushButton* button = view.activeButton();
    button->click();
    // The start command first (it resets the counts); measure from the first
    // painted frame.
    if (!runUntil(
            [&view] {
                return view.session()->state() == LiveViewSession::State::On &&
                       view.frameStats().frameCount() > 0;
            },
            kWaitMs)) {
        std::fprintf(stderr, "live view did not start\n");
        std::exit(1);
    }
    int delivered = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&view, &CaptureViewController::frameShown, [&delivered] { ++delivered; });
    const int paintedBefore = view.frameStats().frameCount();
    const quint64 analysedBefore = view.analysedFrames();
    const double cpuBefore = threadCpuSeconds();
    const double processBefore = processCpuSeconds() - box.cpuSeconds();
    const Clock::time_point start = Clock::now();
    runEventsFor(qRound64(seconds * 1000));
    DisplayResult result;
    const double elapsed = secondsSince(start);
    result.cpuMs = (processCpuSeconds() - box.cpuSeconds() - processBefore) * 1000;
    QObject::disconnect(counting);
    result.painted = view.frameStats().frameCount() - paintedBefore;
    result.delivered = delivered;
    result.framesPerSecond = delivered / elapsed;
    result.paintedPerSecond = result.painted / elapsed;
    result.guiMsPerFrame = delivered ? (threadCpuSeconds() - cpuBefore) * 1000 / delivered : 0;
    result.ageMedian = view.frameStats().agePercentileMs(0.5);
    result.age95 = view.frameStats().agePercentileMs(0.95);
    result.analysed = view.analysedFrames() - analysedBefore;
    button->click();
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
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    const bool aids = argc > 2 && qstrcmp(argv[2], "aids") == 0;

    // Frames for 1021, an empty success for anything else.
    MiniBox box(makeFocusFrameReplies(true), frameReplyWith(QByteArray()));
    ZUNODefaults::setIPAddress(QStringLiteral("127.0.0.1:%1").arg(box.port()));
    ZUNODefaults::setCameraName(QStringLiteral("Canon"));
    ZUNODefaults::setCameraModel(QStringLiteral("Canon EOS 80D"));
    CameraConfigModel::sharedClient().cameraConfigWithCameraName(QStringLiteral("Canon"));
    ZUNODefaults::setMirror(true);
    ZUNODefaults::setRotate(1);
    ZUNODefaults::setGrid(true);
    ZUNODefaults::setHistogram(true);
    ZUNODefaults::setLiveViewFrameRate(0); // the display as fast as frames come
    ZUNODefaults::setFocusPeaking(true);
    ZUNODefaults::setColorSpace(2);
    RunFlags::sharedInstance().setCurrConnStatus(2);
    if (aids) {
        ZUNODefaults::setLiveViewFrameRate(30);
        ZUNODefaults::setZebras(true);
        ZUNODefaults::setFalseColour(true);
        ZUNODefaults::setWaveform(true);
        ZUNODefaults::setOverlay(true);
        QImage reference(1600, 1200, QImage::Format_RGB32);
        reference.fill(qRgb(120, 90, 60));
        const QString path = QDir::temp().filePath(QStringLiteral("bench-display-reference.png"));
        reference.save(path);
        ZUNODefaults::setOverlayReference(OverlayReferenceLoader::referenceForFile(path));
    }

    CaptureViewController view;
    view.resize(1100, 800);
    view.show();
    QCoreApplication::processEvents();

    // Alternate rounds so that both sides see the same machine state.
    double command = 0;
    DisplayResult shown;
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        command += commandRate(seconds / kRounds);
        const DisplayResult r = displayRate(view, box, seconds / kRounds);
        shown.framesPerSecond += r.framesPerSecond;
        shown.paintedPerSecond += r.paintedPerSecond;
        shown.delivered += r.delivered;
        shown.guiMsPerFrame += r.guiMsPerFrame;
        shown.cpuMs += r.cpuMs;
        shown.painted += r.painted;
        shown.analysed += r.analysed;
        shown.ageMedian = r.ageMedian; // over every frame since the last start
        shown.age95 = r.age95;
    }
    command /= kRounds;
    shown.framesPerSecond /= kRounds;
    shown.paintedPerSecond /= kRounds;
    shown.guiMsPerFrame /= kRounds;
    std::printf("frame command alone %.1f fps; workspace shown %.1f fps (%d frames, %.1f "
                "paints/s, %llu analysed), mirror + quarter turn, grid, histogram, peaking\n",
                command, shown.framesPerSecond, shown.delivered, shown.paintedPerSecond,
                static_cast<unsigned long long>(shown.analysed));
    std::printf("gui-thread %.2f ms/frame\n", shown.guiMsPerFrame);
    std::printf("ratio liveview-display = frames shown per second in the workspace over the frame "
                "command's own rate, same box, alternating rounds; cpu-ms = CPU of every thread "
                "but the box's per shown frame; analysed-per-shown = frames analysed over frames "
                "shown\n");
    std::printf("liveview cpu-ms per frame %.3f\n",
                shown.delivered ? shown.cpuMs / shown.delivered : 0.0);
    std::printf("analysed %.1f frames/s\n", double(shown.analysed) / seconds);
    std::printf("analysed-per-shown %.3f\n",
                shown.delivered ? double(shown.analysed) / shown.delivered : 0.0);
    std::printf("frame age at paint: median %lld ms, 95th percentile %lld ms (last round)\n",
                static_cast<long long>(shown.ageMedian), static_cast<long long>(shown.age95));
    // At 30 frames a second asked for, the ratio to the unpaced command says
    // nothing: that run reports its own line instead.
    if (!aids)
        std::printf("ratio liveview-display %.3f\n", shown.framesPerSecond / command);
    else
        std::printf("aids shown %.1f frames/s of 30 asked for (zebras, false colour, waveform, "
                    "overlay, histogram, peaking)\n",
                    shown.framesPerSecond);
    return 0;
}
