// The object-archive form of by-name sorted attribute lists (fattributelist.h): an int32 count,
// then each cell's own archive form (`FStringIDAttribute::save`). Objects that keep such a list
// (messages, media descriptors) write and read it with these two functions.
//
// Cells marked raw pointer or not stored are left out. Reading trusts nothing: a count that the
// stream cannot hold fails the read. Used on the archive's thread; nothing here locks.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class CmArchive;
class CmOrderedArray;

// False as soon as the count or one cell fails to write. A null list writes a count of 0.
bool saveAttributeListToArchive(CmOrderedArray* list, CmArchive& archive);
// A count above 0 makes the list when missing (owning) and empties it before the cells are read.
// A cell that fails to load is dropped; a stream failure (-100) or a negative record length (-97)
// fails the whole read, and so does a cell that fails without saying why (it ran out of data);
// other errors let the next cell be read.
bool loadAttributeListFromArchive(CmOrderedArray** member, CmArchive& archive);
