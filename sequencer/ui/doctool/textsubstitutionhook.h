// `TextSubstitutionHook`: lets the UI documentation tool see and replace every text the draw
// devices draw or measure. One process-wide pointer, null in normal use; the tool installs its
// hook while it runs. Text drawing and measuring ask it first.
//
// Main thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class UDrawDevice;
class UFont;
class URect;

class TextSubstitutionHook {
public:
    virtual ~TextSubstitutionHook() = default;

    // The text to measure and draw instead of text in box on device (flags: the alignment
    // bits, 0 for a baseline text); answering text itself keeps it.
    virtual const char16* replaceText(UDrawDevice* device, const char16* text, const URect& box,
                                      int32 flags) = 0;
    virtual int32 getStringWidth(const UFont& font, const char16* text) = 0;
    virtual int32 getStringExtent(const UFont& font, const char16* text, URect& out) = 0;

    // The installed hook, or null.
    static TextSubstitutionHook* get() { return installed; }
    // Installs hook (null removes it); answers the one installed before.
    static TextSubstitutionHook* install(TextSubstitutionHook* hook);

private:
    static TextSubstitutionHook* installed;
};
