/*
 * Builds synthetic box replies and measures how fast the frame command gets through them. Each
 * reply is a padded 20-byte header, seven fixed-width focus fields and a JPEG, the layout the
 * live-view client receives. The rate measurement chains requests: each completion is posted back
 * to the calling thread, which counts it and either asks again or ends the loop.
 */
#include "LiveViewFrames.h"

#include "base/ThreadHop.h"
#include "frames/AfFrameHeader.h"
#include "link/commands/GetAfareaLiveViewSocketClient.h"

#include <QCoreApplication>
#include <QObject>

#include <chrono>
#include <functional>
#include <turbojpeg.h>

namespace {
constexpr int kWidth = 1056;
constexpr int kHeight = 704;
constexpr int kFrameCount = 8;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}
} // namespace

QByteArray frameReplyWith(const QByteArray& body) {
    const QByteArray header = "2001," + QByteArray::number(body.size()) + ",0";
    // The reader takes exactly 20 bytes as header, so the text is filled up with NULs: a 5-byte
    // body gives "2001,5,0" and 12 NULs.
    return header.leftJustified(20, '\0') + body;
}

std::vector<QByteArray> makeFocusFrameReplies(bool clippedPatch) {
    tjhandle compressor = tjInitCompress();
    std::vector<QByteArray> replies;
    std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 3);
    for (int f = 0; f < kFrameCount; ++f) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                unsigned char* p = &pixels[(size_t(y) * kWidth + x) * 3];
                // A checkerboard of 8-pixel squares, shifted by 3 pixels per frame so that
                // successive frames differ.
                const bool dark = ((x + f * 3) / 8 + y / 8) % 2 == 0;
                const int noise = (x * 7919 + y * 104729 + f * 31) % 23;
                const bool sky = clippedPatch && y < 80 && x < 300;
                // Outside the patch red peaks at 190 + 22 = 212, and the gradients at 254, so
                // before compression only the patch holds 255.
                p[0] = sky ? 255 : static_cast<unsigned char>((dark ? 50 : 190) + noise);
                p[1] = sky ? 255 : static_cast<unsigned char>((x * 255) / kWidth);
                p[2] = sky ? 255 : static_cast<unsigned char>((y * 255) / kHeight);
            }
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        tjCompress2(compressor, pixels.data(), kWidth, 0, kHeight, TJPF_RGB, &jpeg, &size,
                    TJSAMP_422, 85, 0);
        QByteArray body;
        for (const char* value : {"2700", "1800", "600", "400", "6000", "4000", "2"})
            body += QByteArray(value).leftJustified(AfFrameHeader::kFieldSize, '\0');
        body += QByteArray(reinterpret_cast<const char*>(jpeg), qsizetype(size));
        // The null pointer made TurboJPEG allocate this buffer, so its own tjFree must release it;
        // the body already holds a copy.
        tjFree(jpeg);
        replies.push_back(frameReplyWith(body));
    }
    tjDestroy(compressor);
    return replies;
}

double frameCommandRate(const QSizeF& area, double seconds, int* failures) {
    int frames = 0;
    int failed = 0;
    bool finished = false;
    QObject home;
    const ThreadHop back = ThreadHop::toCurrentThread(&home);
    const Clock::time_point start = Clock::now();
    std::function<void()> ask;
    ask = [&] {
        GetAfareaLiveViewSocketClient::sharedClient().getAfareaLiveView(
            area, [&](std::optional<QImage> image, std::optional<FocusModel>, OptionalError error) {
                // Success is captured by value because the callback's parameters may be gone when
                // the posted step runs.
                back.post([&, ok = image && !error] {
                    ok ? ++frames : ++failed;
                    // Only a finished request starts the next, so none is outstanding when the
                    // loop ends and the captured locals go out of scope.
                    if (secondsSince(start) < seconds && failed < 100)
                        ask();
                    else
                        finished = true;
                });
            });
    };
    ask();
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (failures)
        *failures = failed;
    return frames / secondsSince(start);
}
