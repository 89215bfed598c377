// Sizing a view's frame by the edges it is attached by (UView's kAttach flags).
#pragma once

#include "sequencer/base/values/frect.h"

// The frame resized to width: the left edge stays when attached left only, the right edge when
// attached right only, otherwise the centre.
FRect frameOfWidthByAttach(const FRect& frame, uint32 attach, int32 width);
