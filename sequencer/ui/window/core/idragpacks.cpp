/*
 * Keeps the installed pointer in a file-local variable; the last install wins.
 */
#include "sequencer/ui/window/core/idragpacks.h"

namespace {

IDragPacks* installedDragPacks = nullptr;

} // namespace

IDragPacks* IDragPacks::instance() {
    return installedDragPacks;
}

void IDragPacks::install(IDragPacks* packs) {
    installedDragPacks = packs;
}
