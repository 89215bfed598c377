/*
 * Writes rectangles and points as text; a rectangle is joined into one string first, so a stream's
 * field width applies to it whole.
 */
#include "tests/support/geometryprint.h"

#include "sequencer/base/values/frect.h"

#include <ostream>
#include <string>

std::ostream& operator<<(std::ostream& out, const FRect& r) {
    return out << "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
                      std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

std::ostream& operator<<(std::ostream& out, const FPoint& p) {
    return out << "(" << p.x << ", " << p.y << ")";
}
