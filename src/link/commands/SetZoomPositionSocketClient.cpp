/*
 * Sends a position text to the camera, wrapped in the content format that the command table holds
 * for it. A camera without that table entry gets no request, and the completion receives an error.
 */
#include "link/commands/SetZoomPositionSocketClient.h"

#include "link/commands/TableCommand.h"
#include "link/table/CommandNumbers.h"

namespace {
constexpr long kZoomPosition = CommandNumber::ZoomPosition;
}

SetZoomPositionSocketClient& SetZoomPositionSocketClient::sharedClient() {
    static SetZoomPositionSocketClient client;
    return client;
}

void SetZoomPositionSocketClient::setZoomPositionWithPosition(const QString& position,
                                                              Completion<QString> completionBlock) {
    // Without a table entry the request would go out with no content at all.
    const auto entry = TableCommand::lookup(kZoomPosition);
    if (!entry) {
        completionBlock(std::nullopt, notSupportedError());
        return;
    }
    // The code comes from RequestCode, not from the entry; the table supplies the content format
    // alone.
    startWith(QString::number(RequestCode::ZoomPosition),
              TableCommand::fillFormat(entry->cmd, position),
              replyTextCompletion(std::move(completionBlock)));
}
