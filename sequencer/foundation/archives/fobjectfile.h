// The binary object files: one `CmObject` per file in the user's settings folder (type
// "Tolvane BIN File", extension "bin"), holding exactly what the object's `save` writes into a
// `CmBinaryArchive`.
//
// A save writes beside the file and renames over it, so a failed save leaves the old file as it
// was. The object is only read or filled, never retained.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class CmObject;

// Writes the object's data into the file of that name; false when the file could not be written.
bool saveObjectFile(const char16* name, CmObject* object);
// Tries the program's folder when the file is not in the settings folder.
bool loadObjectFile(const char16* name, CmObject* object);
bool deleteObjectFile(const char16* name);
bool renameObjectFile(const char16* name, const char16* newName);
bool objectFileExists(const char16* name);
