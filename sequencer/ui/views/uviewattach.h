// Sizing a view's frame by the edges it is attached by (UView's kAttach flags).
#pragma once

#include "sequencer/base/values/frect.h"

// The frame resized to width: the left edge stays when attached left only, the right edge when
// attached right only, otherwise the centre.
FRect frameOfWidthByAttach(const FRect& frame, uint32 attach, int32 width);
// The frame after its parent grew by dx and dy (negative: shrank): an edge attached right or
// bottom follows that side, a frame attached to neither of two opposite sides keeps its place
// there, and one attached to both stretches.
FRect frameMovedByAttach(const FRect& frame, uint32 attach, int32 dx, int32 dy);
