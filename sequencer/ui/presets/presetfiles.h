// The files of the preset pool: the two preset file types, the names the pool stores under, the
// rule that turns a typed or stored name into one file name, and the safe write and bounded read
// every preset file goes through.
//
// Names that come from the user or from files (a preset name, an own-file list's ID, a folder
// list's name) become exactly one file-name component inside their folder: "/", "\" and control
// characters become "_", and a name that is empty, "." or ".." is refused. A file is replaced by
// writing a temporary file beside it, syncing it and renaming it over the old one, so a failed
// write leaves the old file whole. Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <functional>

class ConstString;
class FFileType;
class FNPath;
class FStream;
class String;

namespace presetfiles {

// The folder of presets inside the user data folder (and, from older versions, the program folder).
inline constexpr const char16* kPresetsFolderName = u"Presets";
// The pool file (with the extension of the XML type) and the older single binary file.
inline constexpr const char16* kPoolFileName = u"RAMPresets";
inline constexpr const char16* kOldPoolFileName = u"Presets2.bin";
// An unreadable pool file is kept under its name with this ending before it is replaced.
inline constexpr const char8* kBackupSuffix = ".bak";
// The document element of the pool file and of own-file lists, and their root objects.
inline constexpr const char8* kDocumentElement = "Presets";
inline constexpr const char8* kPoolRoot = "Pool";
inline constexpr const char8* kListRoot = "PresetList";
// The attribute keys of a folder list's preset file; its element is the list's prefix + kElementSuffix.
inline constexpr const char8* kCanModifyKey = "Can Modify";
inline constexpr const char8* kPresetKey = "Preset";
inline constexpr const char8* kElementSuffix = "Preset";
// Files larger than this are not read: a preset file is small, and a forged one must not fill
// the memory.
inline constexpr int64 kMaxFileBytes = 64 * 1024 * 1024;

// "Tolvane Preset File": "xml" for the pool file and a folder list's presets, "pxml" for
// own-file lists.
const FFileType& presetFileType();
const FFileType& ownFileListType();

// Makes name one legal file-name component (see above); false, out empty, when it is refused.
bool makeFileName(const ConstString& name, String& out);
// The file or folder of that name inside folder; false when the name is refused or the result
// would lie outside the folder. A file gets the type's extension unless it already ends with it.
bool pathInFolder(const FNPath& folder, const ConstString& name, int16 kind, const FFileType* type,
                  FNPath& out);

// Replaces target with what write puts on a stream (false from write: nothing is replaced).
// The folder is made when missing. False when any step failed; the old file is then as it was.
bool writeReplacing(const FNPath& target, const std::function<bool(FStream*)>& write);
// Opens the file for reading when it exists and is not larger than kMaxFileBytes; the caller
// closes it with closeFile.
FStream* openBounded(const FNPath& path);
void closeFile(FStream* stream);

} // namespace presetfiles
