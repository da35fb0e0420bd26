#pragma once

#include <QString>

#include <optional>

// Manual focus nearer/farther: the focus-drive index per step size and brand,
// the lens-zoom rule for bodies that focus through the zoom property, and the
// button pictures.
namespace ManualFocusRule {
// The stored step size read as the nearest valid one (0, 1 or 2); absent: 0.
int stepSize(std::optional<long> stored);
// The focus-drive index sent with the manual-focus command: s nearer, s + 4
// farther; Nikon bodies take their drive amounts (±128, ±512, ±1024) instead.
long driveIndex(bool nearer, int stepSize, bool nikon);
// The zoom property's new value for a lens-zoom body: `amount` (s + 1) from
// the current position, kept within bottom..top. Nothing for a property whose
// texts are not numbers.
std::optional<long> lensZoomTarget(bool nearer, const QString& current, const QString& bottom,
                                   const QString& top, int amount);
// "ico_manualfocus_near2_pressed" and the like: state 1 normal, 0 disabled,
// anything else pressed; the number is s + 1 (1 without a stored size).
QString buttonImage(bool nearer, int state, std::optional<long> stored);
} // namespace ManualFocusRule
