// The ids the graphics code compares in its interface queries, in the order they are set up. An
// id that an interface of the graphics code answers is that interface's own `iid` (the bitmap
// filters'); the others are named here, where the interfaces that answer them will take them
// from. The process graphics factory is created by `kFactoryClassId`.
#pragma once

#include "sequencer/base/objects/fuid.h"
#include "sequencer/ui/graphics/bitmaps/bitmapfilterfactory.h"

namespace GraphicsIds {

// The graphics factory's class id, {8F42CCBF-88AC-43E5-A075-D3786D8ED9F9}.
inline constexpr TUID kFactoryClassId = makeTUID(0x8F42CCBF, 0x88AC43E5, 0xA075D378, 0x6D8ED9F9);
// Two ids of the draw routines, {21EA6D51-46E3-443C-91BA-876D1F1FCC34} and
// {4B1A3298-9DB3-42A3-9137-27588D100194}.
inline constexpr TUID kDrawRoutineIds[2] = {
    makeTUID(0x21EA6D51, 0x46E3443C, 0x91BA876D, 0x1F1FCC34),
    makeTUID(0x4B1A3298, 0x9DB342A3, 0x91372758, 0x8D100194),
};

// The twenty graphics interface ids, in set-up order; the first and the eighteenth are also
// compared outside the graphics code.
inline constexpr TUID kInterfaceIds[20] = {
    makeTUID(0x742D5252, 0x57414C5E, 0xBF18C465, 0x9BE2BDC1),
    makeTUID(0x9B513816, 0x77D24A45, 0x861B3D9B, 0xC0314180),
    makeTUID(0xAC8F313B, 0x1EC64CFC, 0x87251A5A, 0xE29FD0CB),
    makeTUID(0x4E506309, 0x6D034655, 0x86627E67, 0xB3153844),
    IBitmapFilter::iid,
    IBitmapFilterFactory::iid,
    makeTUID(0xE5B0915D, 0x9DE04CC5, 0xB92563DD, 0x2B53BF6D),
    makeTUID(0x1A3A4656, 0xB0DF4C36, 0x8C1287FF, 0x8BC4F726),
    makeTUID(0x6E727823, 0x381641DB, 0x901FDD22, 0x7B17F153),
    kFactoryClassId,
    makeTUID(0xFED67522, 0x858C4ACA, 0x8A02BA40, 0x8249C740),
    makeTUID(0x60F77F1C, 0x109C496E, 0xB6359F33, 0x53807517),
    makeTUID(0x498712FC, 0x30B34272, 0xA38145BC, 0x34991F83),
    makeTUID(0x488E03BA, 0x56324AC8, 0xBA431EE0, 0x721D2632),
    makeTUID(0xC018DEC2, 0xEE864889, 0x8FFCC320, 0x21156B68),
    makeTUID(0x395C40B4, 0x97DA44AC, 0x907BE022, 0x1F636EC2),
    makeTUID(0x10C17573, 0x2E0148E7, 0xBD17D92A, 0x35B1E04A),
    makeTUID(0x07CE4A20, 0xA12740EB, 0xAD046789, 0x06D195C9),
    makeTUID(0x5F990BDE, 0xCF364AE0, 0x8F507FFA, 0x5D7F1D48),
    makeTUID(0xBE0DA6A9, 0x193B4F9F, 0x9278C537, 0xCB72F74C),
};

} // namespace GraphicsIds
