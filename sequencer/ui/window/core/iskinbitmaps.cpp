/*
 * Stores one unowned pointer, null until install is called, and hands it back unchecked.
 */
#include "sequencer/ui/window/core/iskinbitmaps.h"

namespace {

ISkinBitmaps* installedSkinBitmaps = nullptr;

} // namespace

ISkinBitmaps* ISkinBitmaps::instance() {
    return installedSkinBitmaps;
}

void ISkinBitmaps::install(ISkinBitmaps* bitmaps) {
    installedSkinBitmaps = bitmaps;
}
