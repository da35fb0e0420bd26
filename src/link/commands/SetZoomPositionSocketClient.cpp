#include "link/commands/SetZoomPositionSocketClient.h"

#include "link/commands/TableCommand.h"

namespace {
constexpr long kZoomPosition = 1020;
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
    startWith(QStringLiteral("1020"), TableCommand::fillFormat(entry->cmd, position),
              replyTextCompletion(std::move(completionBlock)));
}
