#pragma once

#include <QtGlobal>

// The largest reply body each kind of command takes. The body ends only
// where the box closes the connection, so without a ceiling anything posing
// as the box could stream until memory runs out. A reply that announces or
// sends more ends with ZunoErrorCode::ReplyTooLarge, read no further.
namespace ReplyLimit {
// Text replies and lists: a card listing of thousands of files is some
// hundred kilobytes.
inline constexpr qint64 kText = qint64(4) << 20;
// Live-view and movie frames and thumbnails: the largest is a raw 1920 x 1080
// YCbCr frame of about 4 MB.
inline constexpr qint64 kFrame = qint64(16) << 20;
// Whole card files fetched into memory: RAW files are tens of megabytes;
// longer movies are refused rather than risk the memory.
inline constexpr qint64 kFile = qint64(512) << 20;
// Whole card files written to disk as they arrive (ReplySink): memory is not
// at stake, so only a bound no card file reaches.
inline constexpr qint64 kStream = qint64(64) << 30;
// The piece of a streamed body read before it is handed on.
inline constexpr qint64 kStreamChunk = qint64(256) << 10;
// The most reserved up front for a body held in memory: the reservation
// follows the announced size, but a size the box got wrong must not make us
// reserve gigabytes.
inline constexpr qint64 kMaxInitialReservation = qint64(64) << 20;
} // namespace ReplyLimit
