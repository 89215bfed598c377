/*
 * Passes both questions straight to the drawing core and stores nothing itself.
 */
#include "sequencer/ui/graphics/colors/systemcolors.h"

#include "sequencer/win/draw/core/gdi.h"

uint32 getSystemColor(int32 colour) {
    return win32::GetSysColor(colour);
}

int32 getSystemScrollBarWidth() {
    return win32::GetSystemMetrics(win32::SM_CXHSCROLL);
}
