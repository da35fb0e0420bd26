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

protected:
    // A full-size RAW over a slow link can take a while between reads.
    int silenceTimeoutMs() const override { return 120000; }
    // A thumbnail is frame-sized; a whole file is held in memory until it is
    // written, so it gets the file ceiling.
    qint64 maxReplyBytes() const override;

private:
    GetCameraPhotoSocketClient() = default;
};
