#pragma once

#include <QtGlobal>

// How long one exchange may last as a whole. The silence limit alone lets a
// box that sends one byte every few seconds hold a command (and the queue
// behind it) for ever, so every exchange also has an overall deadline: a
// fixed part that covers the command's own silence limit, plus the time its
// content and its announced reply take at a floor rate, as curl's low-speed
// limit does. docs/errors.md gives the values.
namespace ExchangeDeadline {
// The fixed part beyond the command's silence limit.
inline constexpr qint64 kSlackMs = 30000;
// The slowest transfer taken for a live box: far below any Wi-Fi link, so
// only a box that dribbles its bytes reaches it.
inline constexpr qint64 kFloorBytesPerSecond = qint64(64) << 10;
// Replaces the fixed part (silence limit and slack) when set to a positive
// number of milliseconds, so tests need not wait a minute.
inline constexpr const char* kFixedPartVariable = "ZUNO_EXCHANGE_DEADLINE_MS";

// The fixed part for a command whose silence limit is `silenceTimeoutMs`.
qint64 fixedPartMs(int silenceTimeoutMs);
// The time `bytes` take at the floor rate.
qint64 transferMs(qint64 bytes);
} // namespace ExchangeDeadline
