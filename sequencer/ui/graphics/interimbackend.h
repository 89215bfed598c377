// The interim graphics back end: one factory whose window device draws into the seam's back
// buffer through the interim drawing functions (`sequencer/win/draw/interim/`), whose context
// device draws into a drawing context, and whose font collection lays text out with Pango. It
// keeps every window's device as a permanent one: a size change answers -42, so the window makes
// a new one; it scrolls through the seam. Paths, bitmaps and batches are not offered (null or 1);
// the graphics core replaces the whole back end.
//
// Main thread only.
#pragma once

namespace Graphics {
class IFactory;

// A new interim factory with one reference.
IFactory* createInterimFactory();
} // namespace Graphics
