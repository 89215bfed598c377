// `GAlternateKeySets`: the user's alternative key sets. Each set is an XML file ("xml", the "XML
// File" type) in the folder "Alt_Keycommands" of the user settings folder, holding a complete or
// partial key assignment as a tree document whose root element is "KeyCommands" (the layout of
// the key commands settings file). A set's name is its file name without the extension; the sets
// are listed in the folder's order (by name), and a set's index is its position there. The
// folder is read anew for every operation; only the cycling index of "Toggle Alternate Key
// Commands" is kept, for the life of the process.
//
// Set files are outside data: a file larger than kMaxFileBytes is not read, at most kMaxSets files
// are listed, and what is read goes through the manager's bounded restore. A typed set name
// becomes exactly one file name inside the folder ("/", "\" and control characters become "_";
// an empty name, "." and ".." are refused), and a set is written beside its file, synced and
// renamed over it, so a failed store leaves the old set whole. The one-time procedure
// "GCommandEditController" (level 50) copies the sets that come with the program into the user's
// folder when the user has none. Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/foundation/files/fnpath.h"

#include <string>
#include <vector>

class FAttributes;
class GCommandManager;

class GAlternateKeySets {
public:
    // The folder of the sets, in the user settings folder and (the copy that comes with the
    // program) in the program folder.
    static constexpr const char16* kFolderName = u"Alt_Keycommands";
    // The one-time procedure that copies the program's sets.
    static constexpr const char8* kMigrationProcedure = "GCommandEditController";
    static constexpr int32 kMigrationLevel = 50;
    // How long the "'%s' Key Commands Loaded" notification stays.
    static constexpr int32 kNotificationMs = 1400;
    // Bounds on what is read: a set file's size, and the files listed in the folder.
    static constexpr int64 kMaxFileBytes = 4 * 1024 * 1024;
    static constexpr int32 kMaxSets = 10000;
    // The mode of a written set file (less the umask).
    static constexpr unsigned kFileMode = 0644;

    // The notification shown when the toggle applied a set ("%s": the set's name).
    static FTranslatedString kSetLoadedText;

    // The set folder inside the user settings folder; the settings folder is made when missing,
    // the set folder is not. False when there is no user settings folder.
    static bool getFolder(FNPath& out);
    // The set files in folder order (at most kMaxSets); empty without a folder.
    static std::vector<FNPath> listSets();
    // The names of the sets, in the same order.
    static std::vector<String> listNames();
    static String nameOf(const FNPath& file);
    // The file a typed name stores to: one file-name component inside the set folder, with the
    // extension added unless the name ends with it. False for a refused name.
    static bool pathFor(const String& name, FNPath& out);

    // The set file's bytes for the tree: a tree document with the root element "KeyCommands".
    static bool format(FAttributes& tree, std::string& bytes);
    // Writes the tree as the set file (replacing one of that name); the set folder is made when
    // missing. False when nothing was written; an old file of that name is then as it was.
    static bool write(const FNPath& file, FAttributes& tree);
    // Reads the set file's tree; false when it is missing, too large or holds no "KeyCommands"
    // document.
    static bool read(const FNPath& file, FAttributes& tree);
    // Reads the set and lets the manager apply it; false when the set did not read.
    static bool apply(GCommandManager& manager, const FNPath& file);
    static bool remove(const FNPath& file);

    // "Toggle Alternate Key Commands": applies the set at the cycling index (the first again past
    // the last) and moves the index on to the next set, also when this one did not read. True
    // when a set was applied, with the notification naming it; false without sets and when the
    // set did not read.
    static bool loadNext(GCommandManager& manager);
    static int32 getCyclingIndex();
    static void setCyclingIndex(int32 index);

    // The one-time procedure: without a set folder in the user settings folder, the program
    // folder's copy is copied there with all it holds. Always true.
    static bool migrate();
};
