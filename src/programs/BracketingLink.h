#pragma once

#include "base/RunToken.h"
#include "base/ThreadHop.h"
#include "link/ZunoError.h"
#include "link/records/PropertyModel.h"

#include <functional>
#include <optional>

// The two requests bracketing sends, their replies moved through `home`
// and dropped once `ticket` is overtaken.
namespace BracketingLink {
// 50041 (Nikon): index 0 switches automatic ISO on, 1 off (manual ISO).
constexpr long kAutoIsoOn = 0;
constexpr long kManualIso = 1;
// Whether a read of 50041 says automatic ISO is on.
bool autoIsoIsOn(const std::optional<PropertyModel>& reply);

// Nothing in `then` when the read failed.
void read(const ThreadHop& home, long code, const RunToken::Ticket& ticket,
          std::function<void(std::optional<PropertyModel>)> then);
void send(const ThreadHop& home, long code, long index, const RunToken::Ticket& ticket,
          std::function<void(OptionalError)> then);
} // namespace BracketingLink
