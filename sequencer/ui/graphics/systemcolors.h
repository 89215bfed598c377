// The system colours and the scroll bar width as the program's schemes read them (the Windows
// COLOR_ constants). Linux has no such table: these are the fixed values of the classic light
// Windows look, kept in this one place so that every scheme agrees.
//
// Any thread (a constant table).
#pragma once

#include "sequencer/base/objects/ftypes.h"

enum SystemColor : int32 {
    COLOR_SCROLLBAR = 0,
    COLOR_BACKGROUND = 1,
    COLOR_ACTIVECAPTION = 2,
    COLOR_INACTIVECAPTION = 3,
    COLOR_MENU = 4,
    COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6,
    COLOR_MENUTEXT = 7,
    COLOR_WINDOWTEXT = 8,
    COLOR_CAPTIONTEXT = 9,
    COLOR_ACTIVEBORDER = 10,
    COLOR_INACTIVEBORDER = 11,
    COLOR_APPWORKSPACE = 12,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_INACTIVECAPTIONTEXT = 19,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
    COLOR_INFOTEXT = 23,
    COLOR_INFOBK = 24,
};

// The 0x00BBGGRR value of a system colour; 0 (black) for an unknown constant.
uint32 getSystemColor(int32 colour);
// The width of a scroll bar in pixels.
int32 getSystemScrollBarWidth();
