// `IScreenCapture`: what a bitmap target answers when a screen area can be copied into it. The
// platform information first lets the target capture the area itself; when it does not, it copies
// the pixels from the screen and hands them over.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IScreenCapture : public FUnknown {
public:
    // {0B14BCB8-2C43-4795-BAB2-741775FD3166}
    static constexpr TUID iid = makeTUID(0x0B14BCB8, 0x2C434795, 0xBAB27417, 0x75FD3166);

    // Non-zero when the target captured the area itself.
    virtual tresult capture(int32 x, int32 y, int32 width, int32 height) = 0;
    // Takes premultiplied ARGB32 pixels, rows of width * 4 bytes; the answer is the capture's.
    virtual tresult takePixels(const uint32* argb, int32 width, int32 height) = 0;

protected:
    ~IScreenCapture() = default;
};
