/*
 * Sends a burst count through a table command and stores it in the defaults once the exchange has
 * succeeded. The completion's value is empty on success too, so callers must judge the outcome by
 * the error alone.
 */
#include "link/commands/SetCameraBurstNumberClient.h"

#include "base/ZUNODefaults.h"
#include "link/commands/TableCommand.h"

SetCameraBurstNumberClient& SetCameraBurstNumberClient::sharedClient() {
    static SetCameraBurstNumberClient client;
    return client;
}

void SetCameraBurstNumberClient::setCametaBurstNumber(long number, long burstNumber,
                                                      Completion<QByteArray> completionBlock) {
    // A count of -1 becomes 10 before either use, so the number sent and the number stored agree.
    const long count = burstNumber == -1 ? kDefaultBurstCount : burstNumber;
    // Without a table entry there is no code to send.
    const auto entry = TableCommand::lookup(number);
    if (!entry) {
        completionBlock(std::nullopt, notSupportedError());
        return;
    }
    startWith(entry->code, TableCommand::fillFormat(entry->cmd, QString::number(count)),
              [count, completionBlock = std::move(completionBlock)](std::optional<QByteArray>,
                                                                    OptionalError error) {
                  if (!error)
                      ZUNODefaults::setBurstNumber(static_cast<qint64>(count));
                  completionBlock(std::nullopt, error);
              });
}
