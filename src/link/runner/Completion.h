#pragma once

#include "link/ZunoError.h"

#include <functional>
#include <optional>

// Every command reports once with (result or nothing, error or nothing).
template <class T>
using Completion = std::function<void(std::optional<T> result, OptionalError error)>;
