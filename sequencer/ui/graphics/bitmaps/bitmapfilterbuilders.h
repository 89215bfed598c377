// Builders of the named bitmap filters that the bitmap operations use: each asks the filter
// factory (`Graphics::IFactory::getBitmapFilterFactory`) for the filter by name, sets its
// parameters and answers it with one reference for the caller, or null when the factory or the
// filter is missing or the filter refuses one of the values. The parameter names and value
// mappings are the filters' own. Main thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FUnknown;
class IBitmapFilter;
class Vector;

// "AdjustHSL": "hueOffset", "saturationShift", "luminanceShift" (each 0.5 leaves the image).
IBitmapFilter* makeAdjustHSLFilter(FUnknown* filterFactory, double hueOffset, double saturationShift,
                                   double luminanceShift);
// "Desaturate": "grayFactor", "alphaFactor".
IBitmapFilter* makeDesaturateFilter(FUnknown* filterFactory, double grayFactor, double alphaFactor);
// "Mirror": "horizontal", "vertical" as 1.0 or 0.0.
IBitmapFilter* makeMirrorFilter(FUnknown* filterFactory, bool horizontal, bool vertical);
// "PNMScale": "destinationSize".
IBitmapFilter* makePNMScaleFilter(FUnknown* filterFactory, Vector* destinationSize);
// "Rotate": "angle" = degrees / 360, "extend", "interpolation" as 1.0 or 0.0, and "center" only
// when one is given.
IBitmapFilter* makeRotateFilter(FUnknown* filterFactory, double degrees, bool extend, bool interpolation,
                                Vector* center = nullptr);
// "Tint": "color" (packed 0xAARRGGBB as an integer), "factor".
IBitmapFilter* makeTintFilter(FUnknown* filterFactory, uint32 colour, double factor);
