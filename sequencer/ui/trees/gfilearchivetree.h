// The tree over a file archive's nodes (ffilearchive.h): `FFileArchive::getTree` answers one made
// here. The tree family installs the factory when the program starts (a static initialiser of
// this library, which every program links whole). Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class FFileArchiveNode;

// A new `GTree` (the caller's reference) whose root entry carries root as its data object, without
// holding it, tree flags 4 (sorted).
CmObject* gMakeFileArchiveTree(FFileArchiveNode* root);
