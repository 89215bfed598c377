// `ISkinBitmaps`: the bitmaps of the current skin as the layers below the window system (the
// device core, audio and the mixer) ask for them, by name, without the skin's headers. The skin's
// side installs it while static data is initialised; it asks the current skin at each call.
// Without the window side (headless) `instance` answers null. Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FObject;

class ISkinBitmaps {
public:
    // The installed skin side, or null.
    static ISkinBitmaps* instance() { return installed; }
    // The skin side installs itself; null takes it away. Not owned.
    static void install(ISkinBitmaps* bitmaps) { installed = bitmaps; }

    // The bitmap of the current skin's description by name (flag as the description's lookup
    // takes it), no reference added; null without a skin or such a bitmap.
    virtual FObject* findBitmap(const char8* name, int32 flag) = 0;
    // Whether the current skin's description has a bitmap element of the name.
    virtual bool hasBitmapElement(const char8* name) = 0;

protected:
    ~ISkinBitmaps() = default;

private:
    static inline ISkinBitmaps* installed = nullptr;
};
