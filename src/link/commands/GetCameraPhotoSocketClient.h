#pragma once

#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"
#include "link/table/CommandNumbers.h"

// Fetches a card file: 1012 its thumbnail, 1013 the whole file. The path is
// the file entry as the box reported it, sent back unchanged.
class GetCameraPhotoSocketClient : public BaseSocketClient {
public:
    static GetCameraPhotoSocketClient& sharedClient();

    static constexpr long kThumbnailCode = RequestCode::Thumbnail;
    static constexpr long kFullFileCode = RequestCode::FullFile;

    void getCameraPhotoRequestCMD(long code, const QString& photoPath,
                                  Completion<QByteArray> completionBlock);

    // The whole file (1013) written out as it arrives: its body goes to
    // `sink` piece by piece on the link thread, never held whole, so no
    // memory ceiling applies. The completion (on the link thread, after the
    // sink is settled) gets the error or nothing.
    using StreamCompletion = std::function<void(OptionalError error)>;
    void getCameraFullFile(const QString& photoPath, std::shared_ptr<ReplySink> sink,
                           StreamCompletion completion);

protected:
    // A full-size RAW over a slow link can take a while between reads.
    int silenceTimeoutMs() const override { return 120000; }
    // A thumbnail is frame-sized; a whole file fetched into memory gets the
    // file ceiling (a streamed one is bounded by ReplyLimit::kStream).
    qint64 maxReplyBytes() const override;

private:
    GetCameraPhotoSocketClient() = default;
};
