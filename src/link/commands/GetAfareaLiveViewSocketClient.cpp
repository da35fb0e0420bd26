#include "link/commands/GetAfareaLiveViewSocketClient.h"

#include "base/ThreadHop.h"
#include "base/ZUNODefaults.h"
#include "link/table/CommandNumbers.h"

GetAfareaLiveViewSocketClient& GetAfareaLiveViewSocketClient::sharedClient() {
    static GetAfareaLiveViewSocketClient client;
    return client;
}

void GetAfareaLiveViewSocketClient::getAfareaLiveView(QSizeF viewSize,
                                                      AfareaCompletion completion) {
    startWith(QString::number(RequestCode::AutofocusAreaFrame), {},
              [viewSize, completion = std::move(completion)](std::optional<QByteArray> body,
                                                             OptionalError error) {
                  // An empty completion is allowed; the reply is then dropped without being
                  // decoded.
                  if (!completion)
                      return;
                  if (error) {
                      completion(std::nullopt, std::nullopt, error);
                      return;
                  }
                  // A missing body is decoded as an empty array, and the resulting status decides
                  // what is reported.
                  deliver(LiveViewFrame::decode(body.value_or(QByteArray()), viewSize,
                                                ZUNODefaults::mirror(), ZUNODefaults::rotate()),
                          completion);
              });
}

void GetAfareaLiveViewSocketClient::deliver(LiveViewFrame frame,
                                            const AfareaCompletion& completion) {
    switch (frame.status) {
    case LiveViewFrame::Status::Short:
        // Reported like an error without one: the caller asks again.
        completion(std::nullopt, std::nullopt, std::nullopt);
        return;
    case LiveViewFrame::Status::Broken:
        // A refused frame says why; one that does not decode keeps the plain text.
        completion(std::nullopt, std::nullopt,
                   ZunoError{ZunoErrorCode::UnknownError,
                             frame.error.isEmpty() ? QStringLiteral("Unknow Error") : frame.error});
        return;
    case LiveViewFrame::Status::Ready:
        break;
    }
    // Decoded here, off the GUI thread; only the finished image crosses.
    ThreadHop::postToGui(nullptr, [frame = std::move(frame), completion] {
        completion(frame.image, frame.focus, std::nullopt);
    });
}
