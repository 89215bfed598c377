// What the views that switch their content (the alternate and the exchangeable view) share: the
// transition an animated switch starts, the resize to the new content along the ancestors, and
// handing the focus to the first focusable view of the new content. Main thread only.
#pragma once

#include <cstdint>

class UView;

// With the application's animations on, while the view is part of a window that is shown: the
// view's picture now fades out over the content that follows, in ms milliseconds.
void startLayoutTransition(UView& view, int32_t ms);
// Sizes the view to its content (margins 0, 0); with ancestors, then each ancestor up to the top,
// nearest first.
void sizeToContentUpwards(UView& view, bool ancestors);
// The first focusable view found depth-first inside the view takes the focus; nothing when none.
void takeFirstFocus(UView& view);
