/*
 * Keeps the texts, naming switches and record folders of a project and turns them into an
 * attribute set and back. The binary load and save go through a temporary set and the same two
 * attribute methods, so both stored forms share one layout. The folder list and the active folder
 * are owned objects that exist from construction to destruction, which is why the code uses them
 * without null checks. Folders are copied whenever they enter or leave the record, so it shares no
 * folder object with an attribute set or another record.
 */
#include "sequencer/app/live/rlrecorddata.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/fnpath.h"

CMOBJECT_REGISTER(RLRecordData, CmObject, 0)

namespace {

constexpr const char8* kProductionKey = "production";
constexpr const char8* kArtistKey = "artist";
constexpr const char8* kEngineerKey = "engineer";
constexpr const char8* kDirectorKey = "director";
// The list's entries in the folder list's own stored form.
constexpr const char8* kListEntriesKey = "obj";
constexpr const char8* kOwnershipKey = "ownership";

struct FlagKey {
    int32 flag;
    const char8* key;
};
// Storing and restoring both walk this table, so a new switch needs one entry here to be written
// and read alike. The keys are part of the stored form: renaming one makes data stored earlier
// read as if the switch were off.
constexpr FlagKey kFlagKeys[] = {
    {RLRecordData::kProductionForFile, "productionForFile"},
    {RLRecordData::kArtistForFile, "artistForFile"},
    {RLRecordData::kArtistForFolder, "artistForFolder"},
};

// Every folder list is made here, so it owns its entries in each case: an entry is created with
// new, added, and not released by the code that added it.
CmArray* newFolderList() {
    auto* list = new CmArray(0, 10);
    list->setOwnership(CmContainer::kOwning);
    return list;
}

} // namespace

RLRecordData::RLRecordData()
    : recordFolders(newFolderList()), activeRecordFolder(new FNPath(FPath::kFolder)) {}

RLRecordData::RLRecordData(const RLRecordData& other)
    : CmObject(other), production(other.production), artist(other.artist), engineer(other.engineer),
      director(other.director), namingFlags(other.namingFlags), recordFolders(newFolderList()),
      activeRecordFolder(new FNPath(*other.activeRecordFolder)) {
    // Each folder is copied one by one because both lists own their entries; sharing the pointers
    // would have two lists letting go of the same objects.
    for (int32 i = 0, n = other.recordFolders->count(); i < n; ++i)
        if (FNPath* folder = castToFNPath(other.recordFolders->at(i)))
            recordFolders->add(new FNPath(*folder));
}

RLRecordData::~RLRecordData() {
    recordFolders->release();
    activeRecordFolder->release();
}

int32 RLRecordData::countRecordFolders() const {
    return recordFolders->count();
}

// Adding A, B and then A again leaves the list as A, B with A active: the list keeps the order of
// first use, and only the active folder moves.
bool RLRecordData::addRecordFolder(const FNPath& folder) {
    bool listed = false;
    for (int32 i = 0, n = recordFolders->count(); i < n && !listed; ++i)
        listed = recordFolders->at(i)->isEqual(&folder);
    if (!listed) recordFolders->add(new FNPath(folder));
    *activeRecordFolder = folder;
    return true;
}

bool RLRecordData::load(CmArchive& archive) {
    auto* set = new FAttributes;
    // The restore runs only after the set was read, so a failed read leaves the record untouched.
    // The temporary set is released on either outcome.
    const bool ok = set->load(archive) && restoreAttributes(*set);
    set->release();
    return ok;
}

bool RLRecordData::save(CmArchive& archive) {
    auto* set = new FAttributes;
    const bool ok = storeAttributes(*set) && set->save(archive);
    set->release();
    return ok;
}

bool RLRecordData::storeAttributes(FAttributes& attributes) {
    attributes.setString(kProductionKey, production);
    attributes.setString(kArtistKey, artist);
    attributes.setString(kEngineerKey, engineer);
    attributes.setString(kDirectorKey, director);
    // Only set switches are written. Flags 5, which is 1 + 4, store "productionForFile" and
    // "artistForFolder"; the absent "artistForFile" is read back as off.
    for (const FlagKey& entry : kFlagKeys)
        if (hasFlag(entry.flag)) attributes.setInt(entry.key, 1);
    // The folder list's own stored form ("ownership", then the list "obj"), holding copies: the
    // set may outlive this record (a project root keeps it).
    auto* folders = new FAttributes;
    folders->setInt(kOwnershipKey, CmContainer::kOwning);
    for (int32 i = 0, n = recordFolders->count(); i < n; ++i)
        if (FNPath* folder = castToFNPath(recordFolders->at(i)))
            folders->addToObjectList(kListEntriesKey, new FNPath(*folder), true);
    if (!attributes.addToSubList(kFoldersKey, folders)) return false;
    return attributes.addToObjectList(kActiveFolderKey, new FNPath(*activeRecordFolder), true);
}

bool RLRecordData::restoreAttributes(FAttributes& attributes) {
    String text;
    // The text variable is reused for all four keys, so its content counts only when getString
    // succeeds. Otherwise a missing artist could take over the production's text.
    production = attributes.getString(kProductionKey, text) ? text : String();
    artist = attributes.getString(kArtistKey, text) ? text : String();
    engineer = attributes.getString(kEngineerKey, text) ? text : String();
    director = attributes.getString(kDirectorKey, text) ? text : String();
    // The loop below only adds bits, so switches from before the restore have to be cleared first.
    namingFlags = 0;
    for (const FlagKey& entry : kFlagKeys) {
        int64 value = 0;
        if (attributes.getInt(entry.key, value) && value != 0) namingFlags |= entry.flag;
    }
    // Reading starts at the first entry even if the set's list has been walked before.
    attributes.rewindList(kFoldersKey);
    if (FAttributes* folders = attributes.getNextFromSubList(kFoldersKey)) {
        // Only folder paths are taken, and no more than the bound.
        CmArray* restored = newFolderList();
        folders->rewindList(kListEntriesKey);
        // The bound is tested before the next entry is fetched, and it counts the folders taken.
        // Each fetched object is released after its path has been copied, so the new list holds
        // only its own copies.
        while (restored->count() < kMaxRecordFolders) {
            CmObject* object = folders->getNextFromObjectList(kListEntriesKey, "FNPath");
            if (!object) break;
            if (FNPath* folder = castToFNPath(object)) restored->add(new FNPath(*folder));
            object->release();
        }
        // The old list is replaced only once the new one is complete. A stored list without
        // entries therefore empties the record's list, while an absent one never gets here.
        recordFolders->release();
        recordFolders = restored;
        folders->release();
    }
    attributes.rewindList(kActiveFolderKey);
    if (CmObject* object = attributes.getNextFromObjectList(kActiveFolderKey, "FNPath")) {
        // The path is assigned into the existing object, so the active folder pointer never
        // changes during the record's life.
        if (FNPath* folder = castToFNPath(object)) *activeRecordFolder = *folder;
        object->release();
    }
    // Absent keys are no failure, so load reports false only when the binary set itself cannot be
    // read.
    return true;
}
