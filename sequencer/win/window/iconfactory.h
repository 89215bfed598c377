// `IconFactory`: the system icons the program shows by name: "kIconExclamation" (the warning
// sign), "kIconQuestion" and "kIconAsterisk" (information). Each is a 32 x 32 bitmap: a disc in
// the icon's colour with a white sign on it (amber "!", blue "?", green "i"). The discs' colours
// are public so that screenshots can be judged by their pixels.
//
// Main thread only (the bitmaps are drawn with the program's graphics).
#pragma once

#include "sequencer/base/objects/ftypes.h"

class UBitmap;

class IconFactory {
public:
    static constexpr const char8* kExclamation = "kIconExclamation";
    static constexpr const char8* kQuestion = "kIconQuestion";
    static constexpr const char8* kAsterisk = "kIconAsterisk";
    static constexpr int32 kIconSize = 32;
    // 0xAARRGGBB of each disc.
    static constexpr uint32 kExclamationColour = 0xFFE0A000u;
    static constexpr uint32 kQuestionColour = 0xFF1F5FBFu;
    static constexpr uint32 kAsteriskColour = 0xFF2F8F4Fu;

    // The icon of that name with a reference for the caller; null for an unknown or null name
    // and when the bitmap cannot be made.
    static UBitmap* getIcon(const char8* name);
};
