/*
 * Keeps key assignments as XML files in one user folder and passes them to the command manager.
 * `listSets`, `pathFor`, `write` and `remove` all start from `getFolder`, and the last two refuse
 * a path outside it. Storing turns the tree into bytes with `format` and then replaces the file in
 * one step; loading goes through `read` and on to the manager's `restoreAttributes`. `loadNext`
 * joins listing, loading and a notification, using a process-wide index, while `migrate` is
 * registered at static initialisation to run as a one-time procedure.
 */
#include "sequencer/ui/standard/galternatekeysets.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fdurablefile.h"
#include "sequencer/foundation/files/ffilesystem.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/presets/presetfiles.h"
#include "sequencer/ui/skin/fskinmanager.h"
#include "sequencer/ui/window/core/imainloop.h"

TRANSLATED(GAlternateKeySets::kSetLoadedText, "'%s' Key Commands Loaded");

namespace {

// A position, not a name: when files come or go, the same number can mean another set. `loadNext`
// brings a value outside the list back to 0.
int32 cyclingIndex = 0;

const OneTimeProcedure alternateSetsMigration(true, &GAlternateKeySets::migrate,
                                              GAlternateKeySets::kMigrationProcedure,
                                              GAlternateKeySets::kMigrationLevel);

// The text with its first "%s" replaced by name, as text: a '%' in a set name stays itself.
String withSetName(const char16* pattern, const String& name) {
    String out;
    bool filled = false;
    for (const char16* p = pattern; p && *p; ++p) {
        // Reading `p[1]` stays inside the text, as `p[0]` is not the terminator here. The inserted
        // name is not scanned again, so the name "50%s" gives "'50%s' Key Commands Loaded".
        if (!filled && p[0] == u'%' && p[1] == u's') {
            out.append(name);
            filled = true;
            ++p;
        } else {
            out.append(*p);
        }
    }
    return out;
}

} // namespace

bool GAlternateKeySets::getFolder(FNPath& out) {
    FNPath folder(kFolderName, FNPath::kUserDataFolder, FPath::kFolder, nullptr, true);
    // The path is built in a local first, so `out` keeps its old value when this fails.
    if (folder.getFolder().isEmpty()) return false;
    out = folder;
    return true;
}

std::vector<FNPath> GAlternateKeySets::listSets() {
    std::vector<FNPath> sets;
    FNPath folder;
    if (!getFolder(folder)) return sets;
    FNFileSystem* files = FNFileSystem::instance();
    if (!files->folderExists(&folder)) return sets;
    FFileIterator* entries = files->newIterator(&folder, 0);
    if (!entries) return sets;
    while (FPath* entry = entries->next()) {
        // Accepted sets count toward the limit; folders and files of another type do not use it
        // up.
        if (int32(sets.size()) >= kMaxSets) break;
        FNPath* path = castToFNPath(entry);
        if (!path || !entry->isFile()) continue;
        // By the name's extension: a set that does not read is still a set (and is passed over).
        FNPath file(*path);
        String extension;
        FFileType probe;
        if (!file.getExtension(extension)) continue;
        probe.setExtension(extension.text16());
        if (!probe.matches(FSkinManager::xmlFileType())) continue;
        sets.push_back(file);
    }
    entries->release();
    return sets;
}

std::vector<String> GAlternateKeySets::listNames() {
    std::vector<String> names;
    for (const FNPath& file : listSets()) names.push_back(nameOf(file));
    return names;
}

String GAlternateKeySets::nameOf(const FNPath& file) {
    String name;
    file.getNameWithoutExtension(name, false);
    return name;
}

bool GAlternateKeySets::pathFor(const String& name, FNPath& out) {
    FNPath folder;
    if (!getFolder(folder)) return false;
    return presetfiles::pathInFolder(folder, name, FPath::kFile, &FSkinManager::xmlFileType(), out);
}

bool GAlternateKeySets::write(const FNPath& file, FAttributes& tree) {
    FNPath folder;
    // Tested before the set folder is made, so a refused path does not create it.
    if (!getFolder(folder) || !file.isInside(folder)) return false;
    FNFileSystem* files = FNFileSystem::instance();
    if (!files->folderExists(&folder) && !files->createFolder(&folder)) return false;
    std::string bytes;
    std::string native;
    // Bytes and native path are both ready before the file is touched: a tree that does not format
    // leaves an old set alone.
    if (!format(tree, bytes) || !FNFileSystem::toNativePath(&file, native)) return false;
    return fdurable::replaceWithBytes(native, bytes, kFileMode);
}

bool GAlternateKeySets::format(FAttributes& tree, std::string& bytes) {
    FMemoryStream text;
    {
        // The inner block ends the archive before the bytes are taken from the stream, so whatever
        // it writes on destruction is included.
        FXmlRootArchive archive(&text, 1);
        if (!archive.writeTree(GCommandManager::kKeyCommandsRoot, &tree) || !text.isOk()) return false;
    }
    bytes.assign(static_cast<const char*>(text.getData()), size_t(text.getSize()));
    return true;
}

bool GAlternateKeySets::read(const FNPath& file, FAttributes& tree) {
    FNFileSystem* files = FNFileSystem::instance();
    FNPath probe(file);
    // The limit itself is allowed: a file of 4194304 bytes is read, one of 4194305 is refused
    // before a stream is opened.
    if (!files->fileExists(&probe) || files->getFileSize(&probe) > kMaxFileBytes) return false;
    FStream* stream = presetfiles::openBounded(file);
    if (!stream) return false;
    bool done = false;
    {
        FXmlRootArchive archive(stream, 0);
        done = archive.readTree(GCommandManager::kKeyCommandsRoot, &tree);
    }
    presetfiles::closeFile(stream);
    return done;
}

bool GAlternateKeySets::apply(GCommandManager& manager, const FNPath& file) {
    auto* tree = new FAttributes;
    // The manager is not called when the file does not read. A restore that returns false makes
    // the result false as well.
    const bool applied = read(file, *tree) && manager.restoreAttributes(*tree);
    tree->release();
    return applied;
}

bool GAlternateKeySets::remove(const FNPath& file) {
    FNPath folder;
    if (!getFolder(folder) || !file.isInside(folder)) return false;
    FNPath target(file);
    return FNFileSystem::instance()->deleteFile(&target);
}

bool GAlternateKeySets::loadNext(GCommandManager& manager) {
    const std::vector<FNPath> sets = listSets();
    if (sets.empty()) return false;
    // The folder may have shrunk since the last toggle, and `setCyclingIndex` stores what it is
    // given: with 3 sets, an index of 5 or -1 starts again at 0.
    if (cyclingIndex < 0 || cyclingIndex >= int32(sets.size())) cyclingIndex = 0;
    const FNPath& taken = sets[size_t(cyclingIndex)];
    // The index moves past a set that does not read, so the next toggle tries the next one.
    cyclingIndex = (cyclingIndex + 1) % int32(sets.size());
    if (!apply(manager, taken)) return false;
    // Without a main loop the notification is left out, but the set still counts as applied.
    if (IMainLoop* loop = IMainLoop::instance()) {
        const String text = withSetName(FTranslatedString::get(kSetLoadedText), nameOf(taken));
        loop->postPopupMessage(text.text16(), kNotificationMs);
    }
    return true;
}

int32 GAlternateKeySets::getCyclingIndex() {
    return cyclingIndex;
}

void GAlternateKeySets::setCyclingIndex(int32 index) {
    cyclingIndex = index;
}

bool GAlternateKeySets::migrate() {
    FNPath user;
    if (!getFolder(user)) return true;
    FNFileSystem* files = FNFileSystem::instance();
    // An existing folder counts as the user's own even when it is empty, so sets the user deleted
    // are not copied back.
    if (files->folderExists(&user)) return true;
    FNPath shipped(kFolderName, FNPath::kProgramFolder, FPath::kFolder);
    if (shipped.getFolder().isEmpty() || !files->folderExists(&shipped)) return true;
    // When the folder cannot be made, no copy is tried.
    if (files->createFolder(&user)) files->copyFolder(&shipped, &user, -1);
    return true;
}
