#include "sim/CardCapture.h"
#include "sim/CardMovie.h"
#include "sim/CardStore.h"
#include "sim/LiveViewHeader.h"
#include "sim/LiveViewYCbCrFrame.h"
#include "sim/SceneRenderer.h"
#include "sim/SimClock.h"
#include "sim/SimService.h"
#include "sim/TimeLapseJob.h"
#include "sim/VirtualCamera.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include <cstring>

namespace {

constexpr int kStartLiveView = 1007;
constexpr int kEndLiveView = 1008;
constexpr int kSetProperty = 1004;
constexpr int kAddTimeLapse = 1015;
constexpr int kDeleteTimeLapse = 1016;
constexpr int kGetTimeLapse = 1017;
constexpr int kAfareaFrame = 1021;
constexpr int kMovieModeStart = 1022;
constexpr int kMovieModeStop = 1023;
constexpr int kRecordStart = 1024;
constexpr int kRecordStop = 1025;
constexpr int kMovieFrame = 1026;
constexpr int kLiveViewZoom = 1039;

constexpr int kMaxZoom = 3;
// The simulator's own setting (no camera has it): a live-view frame at most
// every N ms, as a real box delivers them; 0 serves them at once.
constexpr const char* kFrameIntervalSetting = "simframeinterval=";
constexpr int kMaxFrameIntervalMs = 2000;
constexpr int kFocused = 2;

// How each brand reports its autofocus frame: the size of its coordinate
// space, the frame's size, and whether the position is the frame's top-left
// corner (Canon) or its centre (Nikon).
struct FocusGeometry {
    int viewWidth;
    int viewHeight;
    int blockWidth;
    int blockHeight;
    bool topLeft;
};

FocusGeometry geometryFor(Personality::Brand brand) {
    if (brand == Personality::Brand::Canon)
        return {6000, 4000, 600, 400, true};
    return {6016, 4016, 640, 424, false};
}

class LiveViewService : public SimService {
public:
    std::optional<SimReply> handle(int code, const QByteArray& content,
                                   const SimContext& context) override {
        switch (code) {
        case kStartLiveView:
        case kEndLiveView:
        case kAfareaFrame:
        case kLiveViewZoom:
        case kMovieModeStart:
        case kMovieModeStop:
        case kRecordStart:
        case kRecordStop:
        case kMovieFrame:
        case kAddTimeLapse:
        case kDeleteTimeLapse:
        case kGetTimeLapse:
            if (!context.camera)
                return SimReply::error(QStringLiteral("No camera"));
            return serve(code, content, *context.camera, context);
        case kSetProperty:
            if (context.camera &&
                (content == "autofocusdrive" || content.startsWith("autofocusdrive=")))
                return autofocus(content, *context.camera);
            if (content.startsWith(kFrameIntervalSetting))
                return setFrameInterval(content.mid(qsizetype(std::strlen(kFrameIntervalSetting))));
            return std::nullopt;
        default:
            return std::nullopt;
        }
    }

    void reset(const SimContext&) override {
        m_state = State();
        m_frameIntervalMs = 0;
    }

private:
    SimReply serve(int code, const QByteArray& content, VirtualCamera& camera,
                   const SimContext& context) {
        const qint64 nowMs = context.clock.nowMs();
        switch (code) {
        case kStartLiveView:
            m_state.liveView = true;
            m_state.phase = 0;
            return SimReply::ok();
        case kEndLiveView:
            m_state.liveView = false;
            m_state.zoom = 0;
            return SimReply::ok();
        case kAfareaFrame:
            if (!m_state.liveView)
                return SimReply::error(QStringLiteral("Live view is off"));
            paceFrame();
            return SimReply::ok(afareaFrame(camera));
        case kLiveViewZoom:
            return setZoom(content);
        case kMovieModeStart:
            m_state.movieMode = true;
            m_state.movieFrames = 0;
            return SimReply::ok();
        case kMovieModeStop:
            stopRecording(camera, context);
            m_state.movieMode = false;
            return SimReply::ok();
        case kRecordStart:
            if (m_state.recordingSinceMs)
                return SimReply::error(QStringLiteral("Already recording"));
            m_state.recordingSinceMs = nowMs;
            return SimReply::ok();
        case kRecordStop:
            if (!m_state.recordingSinceMs)
                return SimReply::error(QStringLiteral("Not recording"));
            // The reply names the new movie file.
            return SimReply::ok(stopRecording(camera, context).section(u'/', -1).toLatin1());
        case kMovieFrame:
            return SimReply::ok(movieFrame(camera));
        case kAddTimeLapse:
            return addTimeLapse(content, camera, context);
        case kDeleteTimeLapse:
            bringTimeLapseUpToDate(camera, context);
            m_state.timeLapse.reset();
            return SimReply::ok();
        case kGetTimeLapse:
            bringTimeLapseUpToDate(camera, context);
            return SimReply::ok(m_state.timeLapse ? m_state.timeLapse->progress(nowMs)
                                                  : QByteArrayLiteral("idle"));
        default:
            return SimReply::unsupported();
        }
    }

    static int focusPosition(const VirtualCamera& camera) {
        return camera.properties().currentText(QStringLiteral("focusposition")).toInt();
    }

    // Autofocus is the camera's property set, followed by the lens moving to
    // the sharp position.
    std::optional<SimReply> autofocus(const QByteArray& content, VirtualCamera& camera) {
        SimReply reply = camera.handle(QStringLiteral("1004"), content);
        if (reply.code == "2001" && content != "autofocusdrive=-1") {
            camera.setFocusPosition(SceneRenderer::kSharpPosition);
            m_state.focusedAt = SceneRenderer::kSharpPosition;
        }
        return reply;
    }

    SimReply setFrameInterval(const QByteArray& value) {
        bool ok = false;
        const int ms = value.toInt(&ok);
        if (!ok || ms < 0 || ms > kMaxFrameIntervalMs)
            return SimReply::error(
                QStringLiteral("Bad frame interval \"%1\"").arg(QString::fromLatin1(value)));
        m_frameIntervalMs = ms;
        return SimReply::ok();
    }

    // A slow box: the frame is not ready before its interval since the last
    // one. The box serves one request at a time, so waiting here is what a
    // real box does while its camera produces the frame.
    void paceFrame() {
        if (m_frameIntervalMs <= 0) {
            m_lastFrame.invalidate();
            return;
        }
        if (m_lastFrame.isValid()) {
            const qint64 wait = m_frameIntervalMs - m_lastFrame.elapsed();
            if (wait > 0)
                QThread::msleep(static_cast<unsigned long>(wait));
        }
        m_lastFrame.start();
    }

    SimReply setZoom(const QByteArray& content) {
        bool ok = false;
        const int zoom = content.toInt(&ok);
        if (!ok || zoom < 0 || zoom > kMaxZoom)
            return SimReply::error(
                QStringLiteral("Bad zoom \"%1\"").arg(QString::fromLatin1(content)));
        m_state.zoom = zoom;
        // The ball starts its round again with the new view, so that the
        // same view at the same lens position gives the same frame.
        m_state.phase = 0;
        return SimReply::ok();
    }

    // The focus frame's position in camera coordinates as the brand reports it,
    // from the last zoom position (the same convention) or the centre.
    LiveViewHeader header(const VirtualCamera& camera) const {
        const FocusGeometry g = geometryFor(camera.personality().brand);
        LiveViewHeader header;
        header.viewWidth = g.viewWidth;
        header.viewHeight = g.viewHeight;
        header.blockWidth = g.blockWidth;
        header.blockHeight = g.blockHeight;
        const int centreX = g.viewWidth / 2;
        const int centreY = g.viewHeight / 2;
        header.focusX = g.topLeft ? centreX - g.blockWidth / 2 : centreX;
        header.focusY = g.topLeft ? centreY - g.blockHeight / 2 : centreY;
        const QStringList position = camera.zoomPosition().split(u',');
        if (position.size() == 2) {
            header.focusX = std::clamp(position[0].toInt(), 0, g.viewWidth);
            header.focusY = std::clamp(position[1].toInt(), 0, g.viewHeight);
        }
        header.focusStatus =
            m_state.focusedAt && *m_state.focusedAt == focusPosition(camera) ? kFocused : 0;
        return header;
    }

    // The centre of the focus frame in frame pixels, for the zoomed crop.
    QPoint focusCentre(const LiveViewHeader& h, const VirtualCamera& camera) const {
        const bool topLeft = geometryFor(camera.personality().brand).topLeft;
        const double x = h.focusX + (topLeft ? h.blockWidth / 2.0 : 0.0);
        const double y = h.focusY + (topLeft ? h.blockHeight / 2.0 : 0.0);
        return QPoint(int(x * SceneRenderer::kFrameSize.width() / h.viewWidth),
                      int(y * SceneRenderer::kFrameSize.height() / h.viewHeight));
    }

    QByteArray afareaFrame(const VirtualCamera& camera) {
        const LiveViewHeader h = header(camera);
        return h.encode() + m_scene.jpeg(focusPosition(camera), m_state.zoom,
                                         focusCentre(h, camera), m_state.phase++);
    }

    QByteArray movieFrame(const VirtualCamera& camera) {
        if (camera.personality().brand == Personality::Brand::Canon)
            return LiveViewYCbCrFrame::encode(
                m_scene.frame(focusPosition(camera)),
                LiveViewYCbCrFrame::sizeOfFrame(m_state.movieFrames++));
        return m_scene.jpeg(focusPosition(camera));
    }

    static std::shared_ptr<CardStore> card(const VirtualCamera& camera, const SimContext& context) {
        return CardStore::forCamera(camera, context.seed, context.clock.nowMs());
    }

    // Writes the movie onto the card, where it is listed and reported at
    // once; returns its entry (empty when nothing was recording).
    QString stopRecording(const VirtualCamera& camera, const SimContext& context) {
        if (!m_state.recordingSinceMs)
            return {};
        const qint64 nowMs = context.clock.nowMs();
        const QImage frame = m_scene.frame(focusPosition(camera));
        const QByteArray movie = CardMovie::container(nowMs - *m_state.recordingSinceMs,
                                                      m_scene.jpeg(focusPosition(camera)));
        m_state.recordingSinceMs.reset();
        return card(camera, context)
            ->addFile(QStringLiteral("MOV"), nowMs, movie, CardMovie::thumbnail(frame));
    }

    SimReply addTimeLapse(const QByteArray& content, const VirtualCamera& camera,
                          const SimContext& context) {
        const qint64 nowMs = context.clock.nowMs();
        bringTimeLapseUpToDate(camera, context);
        if (m_state.timeLapse)
            return SimReply::error(QStringLiteral("A time-lapse job is running"));
        m_state.timeLapse = TimeLapseJob::fromParameter(QString::fromLatin1(content), nowMs);
        if (!m_state.timeLapse)
            return SimReply::error(QStringLiteral("Bad time-lapse parameter \"%1\"")
                                       .arg(QString::fromLatin1(content)));
        return SimReply::ok();
    }

    // Each frame due is a release of the camera: its pictures go onto the
    // card as any release's do.
    void bringTimeLapseUpToDate(const VirtualCamera& camera, const SimContext& context) {
        if (!m_state.timeLapse)
            return;
        const QList<qint64> releases = m_state.timeLapse->advance(context.clock.nowMs());
        if (!releases.isEmpty()) {
            const auto onCard = card(camera, context);
            CardCapture shutter;
            shutter.reset(onCard->originMs());
            for (const qint64 releaseMs : releases)
                shutter.release(*onCard, camera, releaseMs);
        }
        if (m_state.timeLapse->finished())
            m_state.timeLapse.reset();
    }

    SceneRenderer m_scene;
    int m_frameIntervalMs = 0;
    QElapsedTimer m_lastFrame;
    struct State {
        bool liveView = false;
        int zoom = 0;
        int phase = 0;                // frames served since the view last changed
        std::optional<int> focusedAt; // the lens position autofocus left
        bool movieMode = false;
        std::optional<qint64> recordingSinceMs;
        std::optional<TimeLapseJob> timeLapse;
        int movieFrames = 0; // Canon movie frames since movie mode started
    } m_state;
};

} // namespace

std::unique_ptr<SimService> makeLiveViewService() {
    return std::make_unique<LiveViewService>();
}
