#pragma once

#include "frames/FocusModel.h"
#include "frames/LiveViewFrame.h"
#include "link/runner/BaseSocketClient.h"

#include <QImage>
#include <QSizeF>
#include <functional>

// Fetches one live-view frame with the camera's autofocus-area data. The
// frame is decoded and put in the display orientation (the stored mirror and
// rotation, read per frame) on the link thread; a ready frame is delivered
// on the GUI thread, errors and short replies on the link thread.
class GetAfareaLiveViewSocketClient : public BaseSocketClient {
public:
    using AfareaCompletion =
        std::function<void(std::optional<QImage>, std::optional<FocusModel>, OptionalError)>;

    static GetAfareaLiveViewSocketClient& sharedClient();

    // `viewSize` is the size of the view that shows the frames.
    void getAfareaLiveView(QSizeF viewSize, AfareaCompletion completion);

protected:
    qint64 maxReplyBytes() const override { return ReplyLimit::kFrame; }

private:
    GetAfareaLiveViewSocketClient() = default;

    // Hands a decoded frame on: ready frames on the GUI thread, the rest here.
    static void deliver(LiveViewFrame frame, const AfareaCompletion& completion);
};
