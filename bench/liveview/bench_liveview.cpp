// Live-view frame rate through the whole frame command (exchange, decode,
// orient) against a plain socket client that decodes with tjDecompress2, both
// served by a minimal box on loopback; the decode-and-orient cost per frame;
// mirror + quarter turn alone against OpenCV's flip + rotate and transpose;
// the YCbCr converter against OpenCV's cvtColor on one thread; and the peak
// memory of frames whose header declares 8192 x 8192 against honest frames.
//
//   bench_liveview [seconds per case (default 3)]

#include "CraftedFrame.h"
#include "LiveViewFrames.h"
#include "MiniBox.h"
#include "PeakMemory.h"
#include "TestEnvironment.h"
#include "base/ZUNODefaults.h"
#include "frames/AfFrameHeader.h"
#include "frames/FrameBufferPool.h"
#include "frames/FrameImageDecoder.h"
#include "frames/FrameOrientation.h"
#include "frames/LiveViewFrame.h"
#include "frames/YCbCr2rgb.h"
#include "link/commands/GetAfareaLiveViewSocketClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <sys/socket.h>
#include <thread>
#include <turbojpeg.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The size here goes no further than the printed banner in main; the frames themselves come from
// makeFocusFrameReplies, so changing these two numbers relabels the output without changing what
// is measured.
constexpr int kWidth = 1056;
constexpr int kHeight = 704;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The plain client: one exchange with the runner's socket options, read
// straight into a buffer kept across frames, then tjDecompress2 into a
// 32-bit buffer also kept across frames.
struct PlainClient {
    tjhandle decompressor = tjInitDecompress();
    std::vector<char> reply = std::vector<char>(256 * 1024);
    std::vector<unsigned char> pixels;
    ~PlainClient() { tjDestroy(decompressor); }

    // Makes one connection per frame and takes the box's close as the end of the reply. True means
    // that the picture was received and decoded; a failed connect, a reply too short to hold a
    // picture or a decoding error gives false.
    bool frame(quint16 port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return false;
        }
        // The six characters leave the rest of the array zero-filled, so all 20 bytes sent are
        // defined.
        char request[20] = "1021,0";
        sendAll(fd, request, 20);
        size_t used = 0;
        for (;;) {
            // Growing comes before recv because a full buffer would ask for zero bytes, and the 0
            // returned would look like the end of the reply.
            if (used == reply.size())
                reply.resize(reply.size() * 2);
            const ssize_t n = ::recv(fd, reply.data() + used, reply.size() - used, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            used += size_t(n);
        }
        ::close(fd);
        // The JPEG starts after the 20-byte reply header and the focus header. The check that
        // follows also keeps the unsigned subtraction for `size` from wrapping round on a short
        // reply.
        const size_t offset = 20 + AfFrameHeader::kSize;
        if (used <= offset)
            return false;
        const auto* jpeg = reinterpret_cast<const unsigned char*>(reply.data() + offset);
        const unsigned long size = static_cast<unsigned long>(used - offset);
        int width = 0, height = 0, subsampling = 0, colorspace = 0;
        if (tjDecompressHeader3(decompressor, jpeg, size, &width, &height, &subsampling,
                                &colorspace) != 0)
            return false;
        // The cast comes first so that the whole product is computed in size_t. A 1056 x 704 frame
        // needs 2,973,696 bytes, and later frames of the same size reuse that allocation.
        pixels.resize(size_t(width) * height * 4);
        return tjDecompress2(decompressor, jpeg, size, pixels.data(), width, width * 4, height,
                             TJPF_BGRX, 0) == 0;
    }
};

// A failed frame adds 0 but its time still counts, so failures lower the rate. The clock is read
// again after the loop because the last frame usually ends past the limit.
double plainRate(quint16 port, double seconds) {
    PlainClient client;
    int frames = 0;
    const Clock::time_point start = Clock::now();
    while (secondsSince(start) < seconds)
        frames += client.frame(port);
    return frames / secondsSince(start);
}

double commandRate(double seconds) {
    int failures = 0;
    const double rate = frameCommandRate(QSizeF(800, 600), seconds, &failures);
    if (failures)
        std::fprintf(stderr, "%d frames failed\n", failures);
    return rate;
}

// Cuts off the 20-byte reply header and leaves the focus header in place, since
// LiveViewFrame::decode is handed both that header and the picture. A frame that is not Ready
// aborts the run, so the average never includes a decode that stopped early.
double decodeAndOrientMs(const std::vector<QByteArray>& replies, bool mirror, qint64 rotate) {
    constexpr int kRounds = 200;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kRounds; ++i) {
        const QByteArray& reply = replies[size_t(i) % replies.size()];
        const LiveViewFrame frame = LiveViewFrame::decode(QByteArrayView(reply).sliced(20),
                                                          QSizeF(800, 600), mirror, rotate);
        if (frame.status != LiveViewFrame::Status::Ready)
            std::abort();
    }
    return secondsSince(start) * 1000 / kRounds;
}

// The plain client gets the port as an argument, but commandRate does not, so the stored IP
// address must already name the same box. The mirror and rotation settings stay in force after the
// return.
void liveViewCase(const char* name, bool mirror, qint64 rotate, quint16 port, double seconds,
                  const std::vector<QByteArray>& replies) {
    ZUNODefaults::setMirror(mirror);
    ZUNODefaults::setRotate(rotate);
    // Alternate rounds so that both sides see the same machine state.
    double ours = 0, plain = 0;
    for (int round = 0; round < 3; ++round) {
        plain += plainRate(port, seconds / 3);
        ours += commandRate(seconds / 3);
    }
    // Every round has the same length, so the plain mean of the three rates is fair to each side.
    ours /= 3;
    plain /= 3;
    std::printf("%-14s command %7.1f fps, plain client + tjDecompress2 %7.1f fps, "
                "decode+orient %.2f ms/frame\n",
                name, ours, plain, decodeAndOrientMs(replies, mirror, rotate));
    // Frames per second over frames per second: 90 against 100 prints 0.900, and a higher figure
    // is better for the command.
    std::printf("ratio %s %.3f\n", name, ours / plain);
}

void ycbcrCase(double seconds) {
    constexpr int w = 1920;
    constexpr int h = 1080;
    // Twelve header bytes and two bytes per pixel, 4,147,212 in all. Width and height go in low
    // byte first: 1920 (0x780) becomes 0x80, 0x07 at offset 4, and 1080 (0x438) becomes 0x38, 0x04
    // at offset 8.
    QByteArray frame(12 + 2 * w * h, '\0');
    frame.replace(0, 4, "YUV2");
    frame[4] = char(w & 0xFF);
    frame[5] = char(w >> 8);
    frame[8] = char(h & 0xFF);
    frame[9] = char(h >> 8);
    // A repeatable pattern instead of a flat picture. The second term shifts it every 2048 bytes:
    // at i = 2048 the first term is 0 modulo 256 and the byte is 11.
    for (qsizetype i = 12; i < frame.size(); ++i)
        frame[i] = char((i * 37 + (i >> 11) * 11) & 0xFF);

    YCbCr2rgb converter;
    int ours = 0;
    Clock::time_point start = Clock::now();
    while (secondsSince(start) < seconds) {
        if (!converter.liveViewWithVideoImage(frame))
            std::abort();
        ++ours;
    }
    const double ourSeconds = secondsSince(start) / ours;

    std::vector<quint8> bgr(size_t(w) * h * 3);
    int kernel = 0;
    start = Clock::now();
    while (secondsSince(start) < seconds) {
        // The bare loop skips the header and writes into a buffer allocated beforehand, so the gap
        // between this time and the one above is what liveViewWithVideoImage adds around the
        // conversion.
        YCbCr2rgb::convert(reinterpret_cast<const quint8*>(frame.constData() + 12), w, h,
                           bgr.data());
        ++kernel;
    }
    const double kernelSeconds = secondsSince(start) / kernel;

    cv::setNumThreads(1);
    // The Mat wraps the frame's bytes past the header without copying them, so `frame` must stay
    // alive and unresized while it is used.
    const cv::Mat source(h, w, CV_8UC2, frame.data() + 12);
    cv::Mat destination;
    int theirs = 0;
    start = Clock::now();
    while (secondsSince(start) < seconds) {
        cv::cvtColor(source, destination, cv::COLOR_YUV2BGR_UYVY);
        ++theirs;
    }
    const double theirSeconds = secondsSince(start) / theirs;
    std::printf("ycbcr 1920x1080: liveViewWithVideoImage %.2f ms (%.0f/s), conversion loop %.2f "
                "ms, cvtColor %.2f ms (%.0f/s)\n",
                ourSeconds * 1000, 1 / ourSeconds, kernelSeconds * 1000, theirSeconds * 1000,
                1 / theirSeconds);
    // Time over time, unlike the live-view ratios: 2 ms against 4 ms prints 0.500, and a lower
    // figure is better for the converter.
    std::printf("ratio ycbcr %.3f\n", ourSeconds / theirSeconds);
}

// Mirror + quarter turn alone on one decoded frame, pooled as the frame
// command does, against OpenCV's flip + rotate and, as the single call an
// OpenCV user would write for that pair, transpose, each into a reused Mat.
void orientCase(const std::vector<QByteArray>& replies) {
    // Decoded once, outside the timing, with both headers cut off because this decoder takes the
    // bare JPEG.
    const QImage decoded =
        FrameImageDecoder::decode(QByteArrayView(replies[0]).sliced(20 + AfFrameHeader::kSize))
            .image;
    if (decoded.isNull())
        std::abort();
    constexpr int kRounds = 400;
    // The first call is not timed, so the buffers that the pool and the reused Mats obtain on
    // first use stay out of the average.
    const auto perFrameMs = [](auto&& work) {
        work();
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kRounds; ++i)
            work();
        return secondsSince(start) * 1000 / kRounds;
    };
    FrameBufferPool pool;
    const double ours = perFrameMs([&] {
        const QImage oriented = FrameOrientation::orient(decoded, true, 1, &pool);
        if (oriented.isNull())
            std::abort();
    });
    cv::setNumThreads(1);
    // This Mat borrows the decoded image's pixels and takes its row length from bytesPerLine, so
    // `decoded` must outlive it. The const_cast is there for the constructor's signature; the
    // calls below just read the source.
    const cv::Mat source(decoded.height(), decoded.width(), CV_8UC4,
                         const_cast<uchar*>(decoded.constBits()), size_t(decoded.bytesPerLine()));
    cv::Mat flipped, rotated, transposed;
    const double flipRotate = perFrameMs([&] {
        cv::flip(source, flipped, 1);
        // Flip and turn together amount to a transpose. In a 1056-wide image the pixel at column
        // 10, row 3 moves to column 1045 by the flip, then to column 3, row 10 by the turn.
        cv::rotate(flipped, rotated, cv::ROTATE_90_COUNTERCLOCKWISE);
    });
    const double transpose = perFrameMs([&] { cv::transpose(source, transposed); });
    // Compared outside the timed loops, byte for byte including the fourth byte of each pixel. A
    // difference is reported on stderr, and the timings are still printed.
    const QImage check = FrameOrientation::orient(decoded, true, 1, nullptr);
    if (std::memcmp(check.constBits(), rotated.data, size_t(check.sizeInBytes())) != 0 ||
        std::memcmp(check.constBits(), transposed.data, size_t(check.sizeInBytes())) != 0)
        std::fprintf(stderr, "orientation differs from OpenCV's\n");
    std::printf("orient %dx%d mirror + quarter turn: ours %.3f ms, cv::flip + cv::rotate %.3f ms, "
                "cv::transpose %.3f ms\n",
                decoded.width(), decoded.height(), ours, flipRotate, transpose);
    std::printf("ratio orient-vs-opencv %.3f\n", ours / std::min(flipRotate, transpose));
}

// The frame command's peak memory above what the process held before, in
// MiB, for frames from a box serving `replies`.
double framePeakMiB(const std::vector<QByteArray>& replies, double seconds, int* failures) {
    // This box lasts as long as the call, but the stored address keeps naming it afterwards, so
    // the caller has to set the address again before fetching more frames.
    MiniBox box(replies);
    ZUNODefaults::setIPAddress(QStringLiteral("127.0.0.1:%1").arg(box.port()));
    // A peak that cannot be reset would still include earlier work, so -1 is returned in place of
    // a figure. The reset comes before the baseline reading, and the peak is read once the frames
    // are done.
    if (!resetPeak())
        return -1;
    const qint64 before = statusKiB("VmRSS");
    frameCommandRate(QSizeF(800, 600), seconds, failures);
    return double(statusKiB("VmHWM") - before) / 1024;
}

// A hostile box's few hundred bytes per frame may cost no more memory than
// honest frames do.
void frameMemoryCase(const std::vector<QByteArray>& honest, double seconds) {
    // Mirror and quarter turn are on so that the memory for orienting counts as well. At four
    // bytes per pixel, a decoder that believed 8192 x 8192 would need 256 MiB for the pixels
    // alone.
    ZUNODefaults::setMirror(true);
    ZUNODefaults::setRotate(1);
    const std::vector<QByteArray> hostile{frameReplyWith(
        CraftedFrame::focusHeader() + CraftedFrame::jpegDeclaring(QSize(8192, 8192)))};
    int honestFailures = 0;
    int hostileFailures = 0;
    // The hostile frames first, so that they find no memory that honest
    // frames left behind.
    const double hostileMiB = framePeakMiB(hostile, seconds, &hostileFailures);
    const double honestMiB = framePeakMiB(honest, seconds, &honestFailures);
    if (honestMiB < 0 || hostileMiB < 0) {
        std::printf("frame memory: the peak cannot be reset here\n");
        return;
    }
    std::printf("frame memory: honest frames +%.1f MiB peak (%d failed), frames declaring "
                "8192x8192 (%lld bytes) +%.1f MiB peak (%d refused)\n",
                honestMiB, honestFailures, static_cast<long long>(hostile[0].size()), hostileMiB,
                hostileFailures);
    // The floor of 1 MiB keeps a tiny or zero honest figure from inflating the ratio: 0.5 MiB
    // against 0.2 MiB prints 0.500, not 2.500.
    std::printf("ratio frame-memory %.3f\n", hostileMiB / std::max(honestMiB, 1.0));
}

} // namespace

int main(int argc, char** argv) {
    isolateUserStores();
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false"));
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;

    const std::vector<QByteArray> replies = makeFocusFrameReplies(false);
    MiniBox box(replies);
    ZUNODefaults::setIPAddress(QStringLiteral("127.0.0.1:%1").arg(box.port()));
    std::printf("frames %dx%d, %lld bytes each\n", kWidth, kHeight,
                static_cast<long long>(replies[0].size()));

    // First, while the process holds no frame buffers yet.
    frameMemoryCase(replies, seconds / 3);
    // The memory case left the address on a box of its own that no longer exists; without this
    // line the frame command would not reach the box that the plain client uses.
    ZUNODefaults::setIPAddress(QStringLiteral("127.0.0.1:%1").arg(box.port()));
    liveViewCase("liveview-plain", false, 0, box.port(), seconds, replies);
    // The headline: rotation and mirror on.
    std::printf("ratio liveview = frame command frames/s with mirror + quarter turn over the plain "
                "client's (buffer reused, same socket options, tjDecompress2, no orientation)\n");
    liveViewCase("liveview", true, 1, box.port(), seconds, replies);
    orientCase(replies);
    ycbcrCase(seconds);
    return 0;
}
