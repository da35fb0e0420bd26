#pragma once

#include "library/PropertyList.h"

#include <optional>

// The EXIF and TIFF dictionaries of a picture's first image; each is absent
// when the file has none.
struct ImageProperties {
    std::optional<PropertyList> exif;
    std::optional<PropertyList> tiff;
};
