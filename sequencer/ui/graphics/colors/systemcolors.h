// The system colours and the scroll bar width as the program's schemes read them: the drawing
// core's GetSysColor (its fixed table of the classic light Windows look, never the desktop's,
// so schemes and reference images stay stable) and GetSystemMetrics. The COLOR_ constants are
// those of our Win32 vocabulary (win32types.h).
//
// Main thread (the core records its calls for tests).
#pragma once

#include "sequencer/base/objects/ftypes.h"

// The 0x00BBGGRR value of a system colour; 0 (black) for an unknown constant.
uint32 getSystemColor(int32 colour);
// The width of a horizontal scroll bar's arrow (SM_CXHSCROLL), which schemes take as their
// scroll bar width.
int32 getSystemScrollBarWidth();
