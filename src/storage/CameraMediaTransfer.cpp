/*
 * Streams one card file from the box into several local files at once, and optionally into memory,
 * and passes deletions on to the card. A download gives the link client a sink, which opens a
 * writer per target in begin(), feeds them in append() and puts the files in place in commit().
 * Each target keeps its own error, so a failing one drops out while the rest go on. When the
 * exchange ends, the completion calls result(), which merges those outcomes with the link's error.
 */
#include "storage/CameraMediaTransfer.h"

#include "link/commands/DeleteCameraPhotoSocketClient.h"
#include "link/commands/GetCameraPhotoSocketClient.h"
#include "link/runner/ReplyLimit.h"
#include "link/runner/ReplySink.h"
#include "storage/CardEntry.h"

#include <QDir>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The body of one download, written into each target (and kept in memory
// when asked) as it is read. It remembers every target's own outcome, so the
// completion can tell a local failure from the box's.
class DownloadSink : public ReplySink {
public:
    DownloadSink(const QList<CameraMediaTransfer::FileTarget>& targets, qint64 keepBytes,
                 std::shared_ptr<TransferControl> control)
        : m_keepBytes(keepBytes)
        , m_control(std::move(control)) {
        for (const auto& target : targets) {
            Slot slot;
            slot.writer =
                std::make_unique<AtomicFile::Writer>(target.folder, target.name, target.existing);
            m_slots.push_back(std::move(slot));
        }
        // m_memory having a value means the bytes are still being kept. With `keepBytes` of 0 or
        // less it never gets one, and result() reports that the data was not kept.
        if (m_keepBytes > 0)
            m_memory.emplace();
    }

    OptionalError begin(qint64 announcedSize) override {
        if (m_control)
            m_control->begin(announcedSize);
        // A target that cannot open, or lacks room for the announced size, is marked here and
        // skipped from then on. A size of 0 or less reserves nothing.
        for (Slot& slot : m_slots) {
            slot.error = slot.writer->open();
            if (!slot.error && announcedSize > 0)
                slot.error = slot.writer->reserve(announcedSize);
        }
        // A file announced as too large is never gathered in memory. Otherwise the first
        // allocation is capped, so a large announced size alone cannot claim that much; the array
        // grows as data arrives.
        if (m_memory && announcedSize > m_keepBytes)
            dropMemory();
        else if (m_memory && announcedSize > 0)
            m_memory->reserve(std::min<qint64>(announcedSize, ReplyLimit::kMaxInitialReservation));
        return stopIfNoneLeft();
    }

    OptionalError append(const char* data, qint64 size) override {
        for (Slot& slot : m_slots) {
            if (!slot.error)
                slot.error = slot.writer->append(data, size);
        }
        if (m_memory) {
            // Tested before the piece is added, so the limit is never passed. With a limit of 10
            // and 8 bytes held, 2 more are kept, while 3 more drop everything.
            if (m_memory->size() + size > m_keepBytes)
                dropMemory();
            else
                m_memory->append(data, size);
        }
        if (m_control)
            m_control->received(size);
        return stopIfNoneLeft();
    }

    OptionalError commit(qint64 bodySize) override {
        m_bytes = bodySize;
        if (bodySize == 0) {
            // An empty reply is no file: nothing is put in place.
            const StorageError none =
                StorageError::transferFailed(std::nullopt, QStringLiteral("The box sent no data"));
            // Replaces even an error a slot already had, so all targets report the same reason.
            for (Slot& slot : m_slots) {
                slot.writer->abort();
                slot.error = none;
            }
            m_memory.reset();
            m_memoryError = none;
            return raise(none.description);
        }
        // Reached only with a non-empty body, and before any writer commits, so a target can still
        // fail after the control has been told.
        if (m_control)
            m_control->complete();
        // One file in place, or the bytes in memory, is enough for the exchange to succeed.
        // Targets that failed show up only in result().
        bool any = m_memory.has_value();
        for (Slot& slot : m_slots) {
            if (slot.error)
                continue;
            auto written = slot.writer->commit();
            if (written.ok()) {
                slot.path = *written.value;
                any = true;
            } else {
                slot.error = written.error;
            }
        }
        return any ? std::nullopt : raise(firstError());
    }

    // Sets no slot error. result() then takes the reason from the link's error, or from the errors
    // the slots already hold.
    void abort() override {
        for (Slot& slot : m_slots)
            slot.writer->abort();
    }

    std::shared_ptr<ExchangeCancel> cancel() const override {
        return m_control ? m_control->exchangeCancel() : nullptr;
    }

    // The outcome, once the exchange has ended with `linkError` (or none).
    CameraMediaTransfer::Downloaded result(const OptionalError& linkError) {
        CameraMediaTransfer::Downloaded done;
        done.bytes = m_bytes;
        done.cancelled = linkError && linkError->code == ZunoErrorCode::Cancelled;
        // The box's failure, not one this sink raised (only sinks raise SinkFailed).
        if (linkError && linkError->code != ZunoErrorCode::SinkFailed) {
            const StorageError failed =
                StorageError::transferFailed(linkError, linkError->description);
            for (std::size_t i = 0; i < m_slots.size(); ++i)
                done.files << StorageResult<QString>::failure(failed);
            done.data = StorageResult<QByteArray>::failure(failed);
            return done;
        }
        for (const Slot& slot : m_slots) {
            done.files << (slot.path ? StorageResult<QString>::success(*slot.path)
                                     : StorageResult<QString>::failure(*slot.error));
        }
        if (m_memory)
            done.data = StorageResult<QByteArray>::success(std::move(*m_memory));
        else
            done.data = StorageResult<QByteArray>::failure(m_memoryError.value_or(StorageError{
                StorageError::Kind::ReadFailed, QStringLiteral("The data was not kept")}));
        return done;
    }

private:
    // At most one of `error` and `path` is set. Both are empty while the target is still being
    // written.
    struct Slot {
        std::unique_ptr<AtomicFile::Writer> writer;
        OptionalStorageError error;
        std::optional<QString> path;
    };

    void dropMemory() {
        m_memory.reset();
        m_memoryError = AtomicFile::tooLargeToHold(QStringLiteral("The file"), m_keepBytes);
    }

    QString firstError() const {
        for (const Slot& slot : m_slots)
            if (slot.error)
                return slot.error->description;
        return m_memoryError ? m_memoryError->description : QStringLiteral("Nothing to write to");
    }

    // Kept memory counts as a destination: the transfer goes on for it even when every target has
    // failed.
    OptionalError stopIfNoneLeft() {
        if (m_memory)
            return std::nullopt;
        for (const Slot& slot : m_slots)
            if (!slot.error)
                return std::nullopt;
        return raise(firstError());
    }

    static OptionalError raise(const QString& why) {
        return ZunoError{ZunoErrorCode::SinkFailed, why};
    }

    // In the order of the targets given, which result() keeps for its list of files.
    std::vector<Slot> m_slots;
    qint64 m_keepBytes;
    std::shared_ptr<TransferControl> m_control;
    std::optional<QByteArray> m_memory;
    OptionalStorageError m_memoryError;
    // Set only in commit(), so a transfer cut short reports 0.
    qint64 m_bytes = 0;
};

} // namespace

void CameraMediaTransfer::downloadOriginal(const QString& entry, const QList<FileTarget>& targets,
                                           qint64 keepBytes, DownloadCompletion completion,
                                           std::shared_ptr<TransferControl> control) {
    // The completion holds the sink too, so its outcomes are still there when the exchange ends.
    auto sink = std::make_shared<DownloadSink>(targets, keepBytes, std::move(control));
    GetCameraPhotoSocketClient::sharedClient().getCameraFullFile(
        entry, sink, [sink, completion = std::move(completion)](OptionalError error) {
            if (completion)
                completion(sink->result(error));
        });
}

void CameraMediaTransfer::downloadInto(const QString& entry, const QString& folder,
                                       AtomicFile::Existing existing,
                                       DownloadCompletion completion) {
    // Holds `completion` by reference, so it may be used only before the move in the last
    // statement.
    const auto refuse = [&completion](const StorageError& error) {
        Downloaded refused;
        refused.files << StorageResult<QString>::failure(error);
        refused.data = StorageResult<QByteArray>::failure(error);
        if (completion)
            completion(std::move(refused));
    };
    const CardEntry card = CardEntry::fromBox(entry);
    const StorageResult<QString>& name = card.localName();
    if (!name.ok()) {
        refuse(*name.error);
        return;
    }
    // Checked before the transfer too, so a refused name costs no fetch.
    const QString path = QDir(folder).filePath(*name.value);
    // Only Refuse is checked early. The writer gets the same rule, so a name taken after this
    // check is still refused when it opens.
    if (existing == AtomicFile::Existing::Refuse && AtomicFile::occupied(path)) {
        refuse({StorageError::Kind::Exists, QStringLiteral("%1 exists").arg(path)});
        return;
    }
    downloadOriginal(entry, {{folder, *name.value, existing}}, 0, std::move(completion));
}

void CameraMediaTransfer::deleteOnCard(const QString& entry, Completion<QByteArray> completion) {
    DeleteCameraPhotoSocketClient::sharedClient().deleteCameraPhoto(
        DeleteCameraPhotoSocketClient::kDeleteCode, entry, std::move(completion));
}
