#include "widgets/WindowPlacement.h"

#include <algorithm>

QPoint WindowPlacement::beside(const QRect& anchor, const QSize& frame, const QRect& available) {
    int x = anchor.right() + 1 + kGap;
    if (x + frame.width() - 1 > available.right()) {
        const int left = anchor.left() - kGap - frame.width();
        x = left >= available.left() ? left : anchor.left() + anchor.width() - frame.width();
    }
    int y = anchor.top();
    // Clamped: the far edge first, so that the near edge wins for a window
    // larger than the screen.
    x = std::max(std::min(x, available.right() + 1 - frame.width()), available.left());
    y = std::max(std::min(y, available.bottom() + 1 - frame.height()), available.top());
    return {x, y};
}
