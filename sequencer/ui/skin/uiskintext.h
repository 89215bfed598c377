// The skin's texts: `translateSkinText` turns an 8-bit skin text (the system's ANSI code page)
// into the 16-bit text views show, passed through the translator while the skin loader option
// to translate element texts is set (it is by default); `readTitleAttribute` reads a tag's title
// from "title" (translated) or "titleNT" (taken as it stands).
//
// Main thread only: translateSkinText answers one shared buffer, which callers copy at once.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class String;
class UIAttributeList;

// Null for a null text; otherwise the text as UTF-16, translated while option bit 4 is set. An
// unconvertible text gives an empty one. Valid until the next call.
const char16* translateSkinText(const char8* text);

// out := the translated "title" when the tag has one (an empty one included), else the 8-bit
// "titleNT" unchanged, else empty.
void readTitleAttribute(String& out, const UIAttributeList& attributes);
