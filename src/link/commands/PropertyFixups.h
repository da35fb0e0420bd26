#pragma once

#include "link/records/PropertyModel.h"

// The brand-specific reshaping of property replies: Canon lists its shutter
// speeds in the opposite order, and Nikon sends fractions and long decimals
// that read badly.
namespace PropertyFixups {

enum class Brand { Canon, Nikon, Other };

Brand currentBrand();

// What the generic property getter applies for a command number.
void applyGetterFixups(PropertyModel& model, long number, Brand brand);

// Nikon shutter-speed choices ("7 1/250s" -> "7 1/250") and current value.
void nikonShutterSpeedChoices(PropertyModel& model);
void nikonShutterSpeedCurrent(PropertyModel& model);
// Nikon exposure compensation to one decimal ("4 -0.3333" -> "4 -0.3").
void nikonExposureCompensation(PropertyModel& model);

} // namespace PropertyFixups
