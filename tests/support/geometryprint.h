// How GoogleTest prints rectangles and points in a failed check: "(left, top, right, bottom)" and
// "(x, y)". Every source that compares them includes this header, so that every copy of
// GoogleTest's printer for them is the same one (a source without it would print raw bytes, and
// the linker keeps one printer for all). Any thread.
#pragma once

#include <iosfwd>

struct FPoint;
struct FRect;

std::ostream& operator<<(std::ostream& out, const FRect& r);
std::ostream& operator<<(std::ostream& out, const FPoint& p);
