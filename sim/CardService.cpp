/*
 * Answers the card and shutter commands by numeric code, holding one card and one shutter state
 * for the current camera. handle() finds the card through cardFor(), makes the releases that are
 * due, and only then runs the command, so lists, downloads and deletions work on an up-to-date
 * card. advance() does the same catching up without a command. The card is shared through
 * CardStore, which is why it is looked up by camera and released when the camera changes, on reset
 * and on destruction.
 */
#include "sim/CaptureControl.h"
#include "sim/CardCapture.h"
#include "sim/CardStore.h"
#include "sim/SimClock.h"
#include "sim/SimService.h"
#include "sim/VirtualCamera.h"

#include <algorithm>
#include <iterator>

namespace {

// The card and the shutter: file list, thumbnails, full files, deletion, the
// event list, and the release commands that put new files on the card.
class CardService : public SimService, public CaptureControl {
public:
    enum Code {
        kTakePhoto = 1006,
        kThumbnail = 1012,
        kFullFile = 1013,
        kDelete = 1014,
        kEvent = 1027,
        kBulbProgramOn = 1030,
        kBulbProgramOff = 1031,
        kBulbStart = 1032,
        kBulbStop = 1033,
        kContinuousStart = 1034,
        kContinuousStop = 1035,
        kTrigger = 1036,
        kFileList = 1038,
    };

    // A later camera at the same address must not find this card.
    ~CardService() override { CardStore::release(m_camera); }

    std::optional<SimReply> handle(int code, const QByteArray& content,
                                   const SimContext& context) override {
        // This check comes before the camera check, so a code that is not served gives nullopt
        // even without a camera.
        if (!serves(code))
            return std::nullopt;
        if (!context.camera)
            return SimReply::error(QStringLiteral("No camera"));
        VirtualCamera& camera = *context.camera;
        CardStore& card = cardFor(context);
        // The clock is read once, so the catching up and the command agree on what is due and
        // visible.
        const qint64 now = context.clock.nowMs();
        m_capture.catchUp(card, camera, now);
        const QString entry = QString::fromLatin1(content);

        switch (code) {
        // Same release as kTrigger; only the reply body differs.
        case kTakePhoto:
            m_capture.release(card, camera, now);
            return SimReply::ok(QByteArrayLiteral("Capture OK"));
        case kTrigger:
            m_capture.release(card, camera, now);
            return SimReply::ok(QByteArray());
        case kContinuousStart:
            m_capture.startBurst(card, camera, now);
            return SimReply::ok();
        case kContinuousStop:
            m_capture.stopBurst(card, camera, now);
            return SimReply::ok();
        case kBulbStart:
            m_capture.startBulb(now);
            return SimReply::ok();
        case kBulbStop:
            if (!m_capture.stopBulb(card, camera, now))
                return SimReply::error(QStringLiteral("No bulb exposure running"));
            return SimReply::ok();
        // Accepted without touching the card or the shutter state; the exposure itself begins with
        // kBulbStart.
        case kBulbProgramOn:
        case kBulbProgramOff:
            return SimReply::ok();
        case kFileList:
            return SimReply::ok(lines(card.entries(now), QString()));
        case kEvent:
            return SimReply::ok(lines(card.takeNewEntries(now), QStringLiteral("1,")));
        case kThumbnail:
            if (card.takeThumbnailFault(entry, now))
                return SimReply::error(QStringLiteral("Thumbnail unavailable: %1").arg(entry));
            return fileReply(card.thumbnail(entry, now), entry);
        case kFullFile:
            // A generated file goes into the reply's third member with the second left empty,
            // instead of being passed as bytes through fileReply().
            if (const auto generated = card.generatedFile(entry, now))
                return SimReply{QByteArrayLiteral("2001"), {}, *generated};
            return fileReply(card.fullFile(entry, now), entry);
        case kDelete:
            // Asked before remove(), so a file that refuses deletion stays on the card.
            if (card.deleteFault(entry, now))
                return SimReply::error(QStringLiteral("File is protected: %1").arg(entry));
            if (!card.remove(entry, now))
                return noSuchFile(entry);
            return SimReply::ok();
        default:
            return std::nullopt;
        }
    }

    // The card may have been made, and written to, by another service.
    bool eventPending(const SimContext& context) const override {
        // Uses existing() and not cardFor(), so that asking for events neither changes m_card nor
        // resets the shutter. No card means no event.
        const auto card = CardStore::existing(context.camera);
        return card && card->hasNewEntries(context.clock.nowMs());
    }

    void advance(const SimContext& context) override {
        // cardFor() is called only when there may be releases to make, so an idle shutter does not
        // bring a card into being here.
        if (context.camera && (m_capture.autoShooting() || m_capture.burstRunning()))
            m_capture.catchUp(cardFor(context), *context.camera, context.clock.nowMs());
    }

    void restarted(const SimContext& context) override {
        if (!context.camera)
            return;
        // The pictures taken while the box was away are on the card first;
        // then the new box's event record starts from that card.
        advance(context);
        if (const auto card = CardStore::existing(context.camera))
            card->forgetNewEntries(context.clock.nowMs());
    }

    void setAutoShoot(qint64 intervalMs, qint64 nowMs) override {
        // The releases due so far were made under the old setting.
        if (m_camera && m_card)
            m_capture.catchUp(*m_card, *m_camera, nowMs);
        // Counting starts afresh from nowMs: an interval of 2000 set at 5000 gives the first
        // release at 7000.
        m_capture.setAutoShoot(intervalMs, nowMs);
    }

    void reset(const SimContext& context) override {
        CardStore::release(m_camera);
        // The context's camera can differ from the remembered one, or have a card this service
        // never looked up, so both are released.
        CardStore::release(context.camera);
        m_camera = nullptr;
        m_card.reset();
        // Drops a running burst or bulb exposure but keeps auto-shooting. The origin is 0 until
        // cardFor() sets it from the next card.
        m_capture.reset();
    }

private:
    static bool serves(int code) {
        // A new command needs its code here as well as a case in handle(); a code absent from this
        // list never reaches the switch.
        static constexpr int kServed[] = {kTakePhoto, kThumbnail,       kFullFile,       kDelete,
                                          kEvent,     kBulbProgramOn,   kBulbProgramOff, kBulbStart,
                                          kBulbStop,  kContinuousStart, kContinuousStop, kTrigger,
                                          kFileList};
        return std::find(std::begin(kServed), std::end(kServed), code) != std::end(kServed);
    }

    CardStore& cardFor(const SimContext& context) {
        if (context.camera != m_camera || !m_card) {
            if (m_camera && m_camera != context.camera)
                CardStore::release(m_camera);
            m_camera = context.camera;
            m_card = CardStore::forCamera(*context.camera, context.seed, context.clock.nowMs());
            // Pictures are dated from the card's origin, so the shutter must take it over whenever
            // the card changes. A burst or bulb exposure begun with the previous camera ends here
            // without further files.
            m_capture.reset(m_card->originMs());
        }
        return *m_card;
    }

    static QByteArray lines(const QStringList& entries, const QString& prefix) {
        QByteArray body;
        // One entry per line, each ending in a newline: entries A and B with the prefix "1," give
        // "1,A\n1,B\n". An empty list gives an empty body.
        for (const QString& entry : entries)
            body += (prefix + entry).toLatin1() + '\n';
        return body;
    }

    static SimReply noSuchFile(const QString& entry) {
        return SimReply::error(QStringLiteral("No such file: %1").arg(entry));
    }

    static SimReply fileReply(const std::optional<QByteArray>& bytes, const QString& entry) {
        return bytes ? SimReply::ok(*bytes) : noSuchFile(entry);
    }

    VirtualCamera* m_camera = nullptr;
    // Shared ownership keeps the reference returned by cardFor() valid while this member holds the
    // card.
    std::shared_ptr<CardStore> m_card;
    CardCapture m_capture;
};

} // namespace

std::unique_ptr<SimService> makeCardService() {
    return std::make_unique<CardService>();
}
