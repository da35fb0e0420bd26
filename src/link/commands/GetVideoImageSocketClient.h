#pragma once

#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"

#include <QImage>

// Fetches one movie-recording frame: a JPEG from Nikon bodies, raw YCbCr from
// Canon bodies (converted by YCbCr2rgb).
class GetVideoImageSocketClient : public BaseSocketClient {
public:
    static GetVideoImageSocketClient& sharedClient();

    void getVideoLiveView(Completion<QImage> completion);

    enum class Brand { Canon, Nikon, Other };
    // The image a reply body makes for the brand; -999 when it makes none.
    static std::pair<std::optional<QImage>, OptionalError> image(const QByteArray& body,
                                                                 Brand brand);

protected:
    qint64 maxReplyBytes() const override { return ReplyLimit::kFrame; }

private:
    GetVideoImageSocketClient() = default;
};
