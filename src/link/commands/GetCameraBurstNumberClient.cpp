/*
 * Looks up the burst command, sends it, and writes the values found in the reply to the
 * preferences before completing, so a completion can read them there.
 */
#include "link/commands/GetCameraBurstNumberClient.h"

#include "base/ZUNODefaults.h"
#include "link/commands/TableCommand.h"
#include "link/parse/BurstNumberParse.h"
#include "link/table/CommandNumbers.h"

GetCameraBurstNumberClient& GetCameraBurstNumberClient::sharedClient() {
    static GetCameraBurstNumberClient client;
    return client;
}

void GetCameraBurstNumberClient::getCameraBurstNumber(Completion<QByteArray> completion) {
    const auto entry = TableCommand::lookup(CommandNumber::GetBurstNumber);
    if (!entry) {
        // Completes at once, within this call, and sends nothing.
        completion(std::nullopt, notSupportedError());
        return;
    }
    // The command goes out as the table has it, without the applyModelRule step that fetchProperty
    // uses.
    startWith(
        entry->code, entry->cmd,
        [completion = std::move(completion)](std::optional<QByteArray> body, OptionalError error) {
            if (error) {
                completion(std::nullopt, error);
                return;
            }
            const auto values = BurstNumberParse::parse(body.value_or(QByteArray()));
            // Each value is stored only if the reply held it; otherwise the earlier preference
            // stays.
            if (values.current)
                ZUNODefaults::setBurstNumber(*values.current);
            if (values.bottom)
                ZUNODefaults::setBurstBottom(*values.bottom);
            if (values.top)
                ZUNODefaults::setBurstTop(*values.top);
            // Success is the case where both arguments are empty.
            completion(std::nullopt, std::nullopt);
        });
}
