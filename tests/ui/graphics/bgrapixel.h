// A 32-bit pixel as its four bytes lie in memory (blue, green, red, alpha), for the back-end
// tests that read bitmaps byte by byte; printed by value when an expectation fails.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <ostream>

namespace graphicstest {

struct Pixel {
    uint8 b, g, r, a;
    bool operator==(const Pixel&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Pixel& p) {
    return out << "(b " << int(p.b) << ", g " << int(p.g) << ", r " << int(p.r) << ", a " << int(p.a) << ")";
}

} // namespace graphicstest
