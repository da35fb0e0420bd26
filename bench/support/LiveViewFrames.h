#pragma once

#include <QByteArray>
#include <QSizeF>
#include <vector>

// What the live-view benchmarks serve and measure: textured JPEG frames with
// their focus header, and the frame command's own rate.

// A complete box reply ("2001,N,0" header field, then `body`).
QByteArray frameReplyWith(const QByteArray& body);

// Eight 1056 x 704 frames with edges and noise, JPEG-encoded once, each with
// its focus header; `clippedPatch` adds a white patch at the top left.
std::vector<QByteArray> makeFocusFrameReplies(bool clippedPatch);

// The frame command back to back for `seconds`, the next asked for from
// this thread's event loop when one is delivered, as the workspace's frame
// loop does; frames per second. Stops early after 100 failures.
double frameCommandRate(const QSizeF& area, double seconds, int* failures = nullptr);
