#pragma once

#include "link/records/PropertyModel.h"
#include "link/runner/BaseSocketClient.h"
#include "link/runner/Completion.h"

#include <functional>

// Shared body of the readout getters: one table number, the property parser,
// and a getter-specific touch-up of the parsed record.
class DedicatedPropertyGetter : public BaseSocketClient {
protected:
    DedicatedPropertyGetter() = default;

    using Fixup = std::function<void(PropertyModel&)>;

    // "Not Suppert" at once when the table lacks the number.
    void fetchProperty(long number, Completion<PropertyModel> completion, Fixup fixup);
};
