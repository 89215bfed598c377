/*
 * Mirrors one folder of the disk as a list of presets and sub-lists. Operations on the items call
 * scanFolder first, which fills the list on the first call and does nothing afterwards, so indices
 * refer to the filled and sorted list. Edits go to the disk first and reach the items only when
 * the disk operation succeeded. Preset settings are not held in the list: each request opens the
 * file and reads them through an attribute tree under an XML element derived from the prefix. That
 * prefix is handed down to sub-lists, so a whole folder tree shares one element name.
 */
#include "sequencer/ui/presets/ffilepresetlist.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/ffilesystem.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/ui/presets/fpresetpool.h"
#include "sequencer/ui/presets/presetfiles.h"

CMOBJECT_REGISTER(FFilePresetList, FPresetList, 0)

namespace {

// Works on the wide form, so that each index is one UTF-16 unit: "Lead Synth" gives "Lead_Synth".
String prefixOf(const String& id) {
    String out(id);
    out.toWideString();
    for (int32 i = 0; i < out.length(); ++i)
        if (out.getChar16(uint32(i)) == u' ') out.setChar16(uint32(i), u'_');
    return out;
}

// The preset's file, or null.
FNPath* presetFileOf(FPreset* preset) {
    // Accepting a null preset lets callers test only the path: a path that is not null implies a
    // preset that is not null.
    return preset ? castToFNPath(preset->getObject()) : nullptr;
}

// Both ends of a range belong to it.
bool inRanges(char16 c, std::initializer_list<std::pair<char16, char16>> ranges) {
    for (const auto& range : ranges)
        if (c >= range.first && c <= range.second) return true;
    return false;
}

// The characters XML 1.0 allows to begin a name and within one (surrogates stand for the
// characters above 0xFFFF, all of which may stand in names up to 0xEFFFF); ":" is left out, as it
// would name a namespace.
bool isNameStart(char16 c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' ||
           inRanges(c, {{0xC0, 0xD6},
                        {0xD8, 0xF6},
                        {0xF8, 0x2FF},
                        {0x370, 0x37D},
                        {0x37F, 0x1FFF},
                        {0x200C, 0x200D},
                        {0x2070, 0x218F},
                        {0x2C00, 0x2FEF},
                        {0x3001, 0xD7FF},
                        {0xD800, 0xDFFF},
                        {0xF900, 0xFDCF},
                        {0xFDF0, 0xFFFD}});
}

// Digits, "-", "." and 0xB7 may follow but not begin a name, which is why getElementName checks
// the first unit separately.
bool isNameChar(char16 c) {
    return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.' || c == 0xB7 ||
           inRanges(c, {{0x300, 0x36F}, {0x203F, 0x2040}});
}

} // namespace

FFilePresetList::FFilePresetList() = default;

// Does not read the folder; scanned starts false so that the first operation on the items does. A
// prefix that is empty but not null is kept as it is, and only null falls back to the ID.
FFilePresetList::FFilePresetList(const FNPath& path, const char16* givenPrefix)
    : folder(new FNPath(path)), scanned(false) {
    folder->setKind(FPath::kFolder);
    name = folder->getName();
    id = name;
    prefix = givenPrefix ? String(givenPrefix) : prefixOf(id);
}

// The pool is not copied, so a clone starts unknown to it and its destruction removes nothing
// there. Copying scanned keeps a clone of a list already read from reading the folder again.
FFilePresetList::FFilePresetList(const FFilePresetList& other)
    : FPresetList(other), folder(other.folder ? new FNPath(*other.folder) : nullptr), scanned(other.scanned),
      prefix(other.prefix) {}

FFilePresetList::~FFilePresetList() {
    // A holder that released the list without giving it back must not leave it in the pool.
    if (pool) pool->removeFolderList(this);
    if (folder) folder->release();
}

// Builds the name in UTF-16 and converts it last. With the prefix "808 Kit" the literal name is
// "808 KitPreset"; the space becomes "_" and, as a digit may not come first, the result is
// "_808_KitPreset".
std::string FFilePresetList::getElementName(bool literal) const {
    String name(prefix);
    name.toWideString();
    name.append(presetfiles::kElementSuffix);
    std::u16string units;
    for (int32 i = 0; i < name.length(); ++i) units.push_back(name.getChar16(uint32(i)));
    if (!literal) {
        for (char16& c : units)
            if (!isNameChar(c)) c = u'_';
        // Runs after the replacement, so " Pad" has already become "_Pad" and gets no second
        // underscore.
        if (units.empty() || !isNameStart(units[0])) units.insert(units.begin(), u'_');
    }
    return utf16ToUtf8(units.c_str(), int32(units.size()));
}

// Reads one level only: a sub-folder becomes a list that scans itself when it is first used.
void FFilePresetList::scanFolder() {
    if (scanned) return;
    // Set before the reading, so a folder that cannot be iterated is not tried again and the list
    // stays empty.
    scanned = true;
    if (!folder) return;
    FNFileSystem* files = FNFileSystem::instance();
    FFileIterator* entries = files->newIterator(folder, 0);
    if (!entries) return;
    int32 taken = 0;
    while (FPath* entry = entries->next()) {
        // Only sub-folders and preset files count towards the limit; other entries are passed over
        // without using it up.
        if (taken >= kMaxFolderEntries) break;
        FNPath* path = castToFNPath(entry);
        if (!path) continue;
        if (entry->isFolder()) {
            // The sub-list gets this list's prefix explicitly; with null it would derive one from
            // its own folder name and look for another element.
            auto* sub = new FFilePresetList(*path, prefix.text16());
            appendItem(sub);
            ++taken;
            continue;
        }
        if (!entry->isFile()) continue;
        FNPath file(*path);
        if (!file.getFileType().matches(presetfiles::presetFileType())) continue;
        String presetName;
        // The preset gets its own clone of the path, as the local copy ends with this pass of the
        // loop.
        file.getNameWithoutExtension(presetName, false);
        // Whatever the file's "Can Modify" says, a file in the folder is the user's.
        appendItem(new FPreset(file.clone(), presetName.text16()));
        ++taken;
    }
    entries->release();
    sortItems();
}

int32 FFilePresetList::countPresets(bool recursive) {
    scanFolder();
    return FPresetList::countPresets(recursive);
}

const char16* FFilePresetList::getPresetName(int32 index) {
    scanFolder();
    return FPresetList::getPresetName(index);
}

// Tries up to two element names and opens the file afresh for each, since the first attempt has
// already consumed the stream.
CmObject* FFilePresetList::getPresetObject(int32 index) {
    scanFolder();
    FNPath* path = presetFileOf(presetAt(index));
    if (!path) return nullptr;
    // The well-formed element this version writes, else the name as earlier versions wrote it.
    const std::string elements[] = {getElementName(false), getElementName(true)};
    for (int32 i = 0; i < 2; ++i) {
        // A prefix such as "Lead_Synth" gives the same name both ways, so a second reading could
        // find nothing new.
        if (i == 1 && elements[1] == elements[0]) break;
        FStream* stream = presetfiles::openBounded(*path);
        if (!stream) return nullptr;
        CmObject* object = nullptr;
        {
            // The inner block destroys the reader before the stream it reads from is closed.
            auto* tree = new FAttributes;
            FXmlRootArchive reader(stream, 0);
            if (reader.readTree(elements[i].c_str(), tree))
                object = tree->getObject(presetfiles::kPresetKey, "CmObject");
            tree->release();
        }
        presetfiles::closeFile(stream);
        if (object) return object;
    }
    return nullptr;
}

// The items are not sorted again after a rename, so the index still denotes the same preset.
bool FFilePresetList::renamePreset(int32 index, const char16* text) {
    scanFolder();
    FPreset* preset = presetAt(index);
    FNPath* path = presetFileOf(preset);
    if (!path || !preset->canModify() || !folder || !text) return false;
    String extension;
    path->getExtension(extension);
    String fileName;
    if (!presetfiles::makeFileName(ConstString(text), fileName)) return false;
    // Taken before the extension is added, because the list shows names without it.
    String presetName(fileName);
    if (!extension.isEmpty()) {
        fileName.append(u".");
        fileName.append(extension);
    }
    FNPath target(fileName.text16(), *folder, FPath::kFile);
    // The target path serves only for this check; the rename itself is given the bare file name.
    if (!target.isInside(*folder)) return false;
    if (!FNFileSystem::instance()->rename(path, fileName.text16())) return false;
    preset->setName(presetName.text16());
    return true;
}

bool FFilePresetList::canModifyPreset(int32 index) {
    scanFolder();
    return FPresetList::canModifyPreset(index);
}

bool FFilePresetList::isPresetNameEdited(int32 index) {
    scanFolder();
    return FPresetList::isPresetNameEdited(index);
}

void FFilePresetList::clearPresetNameEdited(int32 index) {
    scanFolder();
    FPresetList::clearPresetNameEdited(index);
}

int32 FFilePresetList::addPreset(CmObject* object, const char16* presetName, bool canModify,
                                 int32 /*index*/) {
    // An empty name is refused like a null one, before any path is built.
    if (!presetName || !presetName[0] || !folder) return -1;
    FNPath path;
    if (!presetfiles::pathInFolder(*folder, ConstString(presetName), FPath::kFile,
                                   &presetfiles::presetFileType(), path))
        return -1;
    FNFileSystem* files = FNFileSystem::instance();
    // Overwriting goes through removing the old preset first.
    if (files->fileExists(&path)) return -1;
    // The scan must come before the writing: a first scan made afterwards would find the new file
    // and list it, and the append below would list it a second time.
    scanFolder();
    if (!writePresetFile(path, object, canModify)) return -1;
    String shownName;
    // Taken from the path and not from presetName, so the name shown now is the one a later scan
    // derives from the file.
    path.getNameWithoutExtension(shownName, false);
    auto* preset = new FPreset(path.clone(), shownName.text16());
    preset->setCanModify(canModify);
    appendItem(preset);
    sortItems();
    // Sorting may have moved the preset, so its index is found by identity.
    for (int32 i = 0, n = countPresets(false); i < n; ++i)
        if (presetAt(i) == preset) return i;
    return -1;
}

// Writes under the well-formed element, the one getPresetObject tries first. The lambda passes on
// the result of writeTree, so a tree that could not be written is reported to writeReplacing.
bool FFilePresetList::writePresetFile(const FNPath& path, CmObject* object, bool canModify) const {
    const std::string element = getElementName(false);
    return presetfiles::writeReplacing(path, [&](FStream* stream) {
        auto* tree = new FAttributes;
        tree->setInt(presetfiles::kCanModifyKey, canModify ? 1 : 0);
        tree->setObjectIfNotNull(presetfiles::kPresetKey, object, false);
        FXmlRootArchive writer(stream, 1);
        const bool done = writer.writeTree(element.c_str(), tree);
        tree->release();
        return done;
    });
}

// Uses the same path building as addPreset, so both arrive at the same name. It touches no file
// and does not tell whether the name is already taken.
bool FFilePresetList::nameOfFileFor(const ConstString& typed, String& out) const {
    FNPath path;
    if (!folder ||
        !presetfiles::pathInFolder(*folder, typed, FPath::kFile, &presetfiles::presetFileType(), path))
        return false;
    path.getNameWithoutExtension(out, false);
    out.toWideString();
    return true;
}

int32 FFilePresetList::rewritePreset(int32 index, CmObject* object) {
    scanFolder();
    FPreset* preset = presetAt(index);
    FNPath* path = presetFileOf(preset);
    if (!path || !preset->canModify() || !folder || !path->isInside(*folder)) return -1;
    // Writing true keeps the stored flag in step, as only modifiable presets get this far. Neither
    // name nor order changes, so the index is returned as given.
    return writePresetFile(*path, object, true) ? index : -1;
}

bool FFilePresetList::removePreset(int32 index) {
    scanFolder();
    FPreset* preset = presetAt(index);
    FNPath* path = presetFileOf(preset);
    if (!path || !preset->canModify()) return false;
    // The file goes first: when it cannot be deleted, the preset stays in the list.
    if (!FNFileSystem::instance()->deleteFile(path)) return false;
    return removeItem(preset, false);
}

bool FFilePresetList::collectPresetObjects(CmContainer&) {
    return false;
}

void FFilePresetList::acquire() {
    addRef();
}

// A count of 1 means the caller holds the last reference, as the pool's is not counted. Clearing
// pool before the release keeps the destructor from removing the list a second time.
void FFilePresetList::releaseList() {
    if (getRefCount() == 1 && pool) {
        pool->removeFolderList(this);
        pool = nullptr;
    }
    release();
}

int32 FFilePresetList::countSubLists() {
    scanFolder();
    return FPresetList::countSubLists();
}

FPresetList* FFilePresetList::getSubList(int32 index) {
    scanFolder();
    return FPresetList::getSubList(index);
}

FPresetList* FFilePresetList::findSubList(const char16* listName) {
    scanFolder();
    return FPresetList::findSubList(listName);
}

// Creates nothing on disk. The new list is appended without sorting, so the indices of existing
// sub-lists stay as they were, and it is owned by this list.
FPresetList* FFilePresetList::addSubList(const char16* listName) {
    if (!folder || !listName) return nullptr;
    scanFolder();
    FNPath path;
    if (!presetfiles::pathInFolder(*folder, ConstString(listName), FPath::kFolder, nullptr, path))
        return nullptr;
    // The same element as this list's files: a later scan reads the sub-folder with it too.
    auto* sub = new FFilePresetList(path, prefix.text16());
    appendItem(sub);
    return sub;
}
