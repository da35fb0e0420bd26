/*
 * Runs one property read: the table entry supplies the code and command, the reply is parsed, the
 * fixup edits the record, and the completion receives it.
 */
#include "link/commands/DedicatedPropertyGetter.h"

#include "link/commands/TableCommand.h"
#include "link/parse/CameraPropertyParse.h"

void DedicatedPropertyGetter::fetchProperty(long number, Completion<PropertyModel> completion,
                                            Fixup fixup) {
    const auto entry = TableCommand::lookup(number);
    if (!entry) {
        // Nothing is sent in this case; the completion runs inside this call, before it returns.
        completion(std::nullopt, notSupportedError());
        return;
    }
    startWith(entry->code, TableCommand::applyModelRule(entry->cmd),
              [completion = std::move(completion),
               fixup = std::move(fixup)](std::optional<QByteArray> body, OptionalError error) {
                  if (error) {
                      completion(std::nullopt, error);
                      return;
                  }
                  // A missing body is parsed as an empty one, so it yields a record and not an
                  // error.
                  PropertyModel model =
                      CameraPropertyParse(body.value_or(QByteArray())).parseToModel();
                  // Getters without a touch-up pass {}; calling an empty std::function would
                  // throw.
                  if (fixup)
                      fixup(model);
                  completion(std::move(model), std::nullopt);
              });
}
