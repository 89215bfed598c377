// What the graphics benchmarks share: the seam, started once per run, and the frame every back
// end draws.
#pragma once

#include "sequencer/ui/graphics/graphics.h"

// Starts the seam once: with the display of $DISPLAY when there is one (window paints need it),
// else headless. True when a display was opened.
bool openSeamOnce();

// The frame size and the frame: a white fill, 10,000 one-pixel lines, 1,000 filled and framed
// rectangles and 500 strings of face.
constexpr int32 kBenchFrameWidth = 1920;
constexpr int32 kBenchFrameHeight = 1080;
void drawBenchFrame(Graphics::IDrawDevice* device, Graphics::IFontFace* face);
