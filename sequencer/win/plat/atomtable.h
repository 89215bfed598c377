// Global atoms of the seam: small numbers that stand for a text while it is handed over
// in a message (the document of a second instance reaches the frame window this way).
//
// The table belongs to the process; UI thread only. Atoms are counted: each add needs a
// delete.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <string_view>

namespace plat {

// 0 when the text is empty, longer than 520 units, or the table is full.
uint16 globalAddAtom(std::u16string_view text);
// Copies the text (without terminator, at most size - 1 units, then a 0); answers the
// units copied, 0 for an unknown atom.
uint32 globalGetAtomName(uint16 atom, char16* buffer, uint32 size);
// Answers 0 when the atom is gone (or was unknown), else the atom.
uint16 globalDeleteAtom(uint16 atom);

} // namespace plat
