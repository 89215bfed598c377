// Settings files: one XML tree document per settings name in the user's settings folder
// (standard folder 1, under $XDG_CONFIG_HOME/<maker>/), with a fallback to a file of the same
// name shipped in the program's folder.
//
// A save never leaves a half-written file in place of a good one: the new content goes to
// "<name>_new.xml", is flushed to the disk, the previous good file is kept as "<name>_old.xml",
// and the new file then replaces the settings file in one rename. Loading reads the settings file,
// then the "_old" backup (left by a save that died between its two renames), then the program
// folder's copy. Saves of one name must not overlap (they share the "_new" and "_old" names);
// nothing here locks. Names are wide texts without extension; root names are narrow texts.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class CmObject;
class FAttributes;
class FNPath;
class FStream;

bool saveSettingsFile(const char16* name, const char8* rootName, CmObject* object, bool ask);
// False when no readable file was found, the document does not read, or the object refuses.
bool loadSettingsFile(const char16* name, const char8* rootName, CmObject* object);
bool saveSettingsTree(const char16* name, const char8* rootName, FAttributes* tree, bool ask);
bool loadSettingsTree(const char16* name, const char8* rootName, FAttributes* tree);

bool deleteSettingsFile(const char16* name);
bool settingsFileExists(const char16* name);
bool renameSettingsFile(const char16* name, const char16* newName);
// Copies the file to "<name>.xml.backup"; true when the copy was made.
bool backupSettingsFile(const char16* name);
// Puts the backup copy in place of the settings file; true only when every step succeeded.
bool restoreSettingsBackup(const char16* name);

// The user's file, else the program folder's; null when neither opens. Close it with the file
// system's `closeStream`.
FStream* openSettingsFileForReading(const char16* name);
// The first half of a save: the stream of the temporary "_new" file, null when the question was
// declined or the file cannot be made. pending receives the path of that file (caller passes it
// on to `finishSettingsFileWrite`).
FStream* openSettingsFileForWriting(const char16* name, bool ask, FNPath*& pending);
// The second half: closes the stream; on success brings the new file to the disk and puts it in
// place (the previous file stays as "_old" until then), on failure deletes it. Answers whether the
// new content is now the settings file.
bool finishSettingsFileWrite(bool success, const char16* name, FNPath* pending, FStream* stream);

// Test seam: called with each buffer before it is written to a settings file; a false answer
// makes that write fail as a full disk would. Null restores plain writing.
using SettingsWriteHook = bool (*)(const void* data, int32 size);
void setSettingsWriteHook(SettingsWriteHook hook);
