/*
 * Turns one set of record data into a record folder, a file name prefix and Broadcast Wave
 * defaults, and hands these to the pool, the deck and the recording code. Project callbacks load
 * the data when a project becomes active and write it back before it is saved or left; what cannot
 * be restored falls back to defaults. publishData() pushes everything after a replacement of the
 * data, while the single setters push just what their field affects. File names and paths may be
 * asked for off the main thread, so applyRecordFolder() and refreshNames() leave copies under
 * prefixLock for those calls.
 */
#include "sequencer/app/live/rlrecordnamehandler.h"

#include "sequencer/app/live/rlrecorddata.h"
#include "sequencer/app/live/rltakerecovery.h"
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/device/pluxrecordfolders.h"
#include "sequencer/audio/files/metadata/recordmetadata.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/window/controller/ucontroller.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// restoreFromRoot() and storeIntoRoot() must use the same ID. A changed ID would leave the
// settings already stored in projects unfound.
constexpr int32 kRecordDataId = eventAttributeId("RLRD");
// The data's own change that the handler does not pass on.
constexpr int32 kIgnoredDataMessage = 3;

std::u16string units(const String& text) {
    return std::u16string(text.text16(), size_t(text.length()));
}

// name cut to at most length units, never inside a surrogate pair.
void cutTo(std::u16string& name, size_t length) {
    if (name.size() <= length) return;
    // With length 128 and the first half of a pair at index 127, the cut moves to 127 units, so
    // that no lone half stays at the end.
    if (length > 0 && name[length - 1] >= 0xD800 && name[length - 1] <= 0xDBFF) --length;
    name.resize(length);
}

// A legal file name: trimmed, at most 260 units, the characters no file name may hold and the
// control characters replaced by "_".
String legalFileName(const String& name) {
    String trimmed(name);
    FNFileSystem::instance()->makeValidName(trimmed, u'_', true);
    return makeLegalRecordFileName(trimmed);
}

String takeSuffix(int64 take) {
    char text[32];
    // The number is padded to two digits but never shortened: take 7 gives "_07" and take 123
    // gives "_123". The longest int64 needs 20 characters, which fits the buffer along with the
    // underscore and the terminator.
    std::snprintf(text, sizeof(text), "_%02lld", static_cast<long long>(take));
    return String(text);
}

bool isEmptyPath(const FNPath& path) {
    std::string native;
    // A path with no native form counts as empty too, so callers treat it as no folder at all.
    return !FNFileSystem::toNativePath(&path, native) || native.empty();
}

MRoot* activeRoot() {
    MProject* manager = MProject::instance();
    // Null both without a project manager and without an active project, so callers test one
    // pointer for both cases.
    return manager ? manager->getActiveProject() : nullptr;
}

String applicationName() {
    String name;
    if (UController* controller = UController::instance()) controller->getApplicationName(name);
    return name;
}

} // namespace

// The handler becomes the deck's provider before it takes the data, because refreshNames() has the
// deck rename its prepared files only when this handler is the provider.
RLRecordNameHandler::RLRecordNameHandler(RLRecordData* given) {
    // As the device refuses a second name provider, a second handler leaves the path service to
    // the first.
    if (PluxDeck* deck = PluxDeck::instance()) deck->setRecordNameProvider(this);
    // The cast succeeds only while the common service, or one derived from it, is registered.
    // Another handler is no RecordFilePathService and so is not replaced.
    if (dynamic_cast<RecordFilePathService*>(recordFilePathService())) setRecordFilePathService(this);
    // takeData() keeps the reference it is handed: a new record already carries one, a given
    // record needs one added.
    takeData(given ? (given->addRef(), given) : new RLRecordData);
    if (MProject* manager = MProject::instance()) {
        manager->addListener(this);
        registeredWith = manager;
    }
}

// The registrations are withdrawn before the data goes, so that no name or path is asked of a
// handler that is half taken down. Each one is withdrawn only if it still points to this handler.
RLRecordNameHandler::~RLRecordNameHandler() {
    if (PluxDeck* deck = PluxDeck::instance())
        if (deck->getRecordNameProvider() == this) deck->setRecordNameProvider(nullptr);
    if (recordFilePathService() == this) setRecordFilePathService(nullptr);
    MProject* manager = MProject::instance();
    // Only a root the manager still holds is alive to hear it.
    if (savingRoot && manager && manager->getProjects().containsIdentical(savingRoot))
        savingRoot->removeRootListener(this);
    watchPool(nullptr);
    dropData();
    // The pointer is compared because the manager may have been replaced since construction, and a
    // later one never got this listener.
    if (manager && manager == registeredWith) manager->removeListener(this);
}

tresult RLRecordNameHandler::queryInterface(const TUID& iid, void** obj) {
    // Only the project listener interface is answered here, with a reference added for the caller;
    // any other ID goes to the base class.
    if (iid == IProjectListener::iid) {
        addRef();
        *obj = static_cast<IProjectListener*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(iid, obj);
}

void RLRecordNameHandler::update(FUnknown* changed, int32 message) {
    // The sender arrives as an interface pointer, so it is cast to the common object base before
    // it is compared with the data. The 1 sent on is what makes the record panel refill its name
    // fields.
    if (data && castToCmObject(changed) == data && message != kIgnoredDataMessage) notifyChanged(1);
    if (watchedPool && castToCmObject(changed) == watchedPool && message == PPool::kProjectFolderMoved)
        followProjectFolder();
    FObject::update(changed, message);
}

void RLRecordNameHandler::takeData(RLRecordData* taken) {
    // taken comes with the reference the handler keeps.
    data = taken;
    // The handler must be a dependent before publishData() runs, since the notice at its end comes
    // back through update() to reach the handler's own dependents.
    data->addDependent(this);
    publishData();
}

void RLRecordNameHandler::publishData() {
    applyRecordFolder();
    refreshNames();
    updateBroadcastDefaults();
    // This notice goes last, so that dependents who read the handler in response find the folder,
    // prefix and defaults already in force.
    data->notifyChanged(1);
}

void RLRecordNameHandler::dropData() {
    if (!data) return;
    // The handler leaves the dependents first, because the release may drop the last reference and
    // destroy the data.
    data->removeDependent(this);
    data->release();
    data = nullptr;
}

void RLRecordNameHandler::setData(RLRecordData* given) {
    if (!given || given == data) return;
    // This is the reference takeData() will keep. It is added before the old data is dropped, so
    // given stays alive even if the old data was what held it.
    given->addRef();
    dropData();
    takeData(given);
}

// ---- Names ----

bool RLRecordNameHandler::computePrefix(String& prefix) const {
    // The prefix is cleared first, so false always comes with an empty text. A switch that is on
    // while its text is empty counts as off: production "Gala" with an empty artist gives "Gala",
    // without a dangling separator.
    prefix = String();
    const bool hasProduction =
        data->hasFlag(RLRecordData::kProductionForFile) && !data->getProduction().isEmpty();
    const bool hasArtist = data->hasFlag(RLRecordData::kArtistForFile) && !data->getArtist().isEmpty();
    if (!hasProduction && !hasArtist) return false;
    std::u16string text;
    if (hasProduction) text = units(data->getProduction());
    if (hasProduction && hasArtist) text += u" - ";
    if (hasArtist) text += units(data->getArtist());
    prefix = String(text.c_str());
    return true;
}

bool RLRecordNameHandler::getNamePrefix(String& prefix) const {
    // Computed afresh from the data and not read from cachedBaseName, so this belongs on the main
    // thread.
    return computePrefix(prefix);
}

bool RLRecordNameHandler::makeRecordFileName(const String& prefix, const String& trackName, int64 take,
                                             String& out) {
    // Without a prefix the answer is false and out stays untouched; makeRecordFilePath() then
    // builds the plain name itself.
    if (prefix.isEmpty()) return false;
    std::u16string name = units(prefix) + u" - " + units(trackName);
    std::u16string legal = units(legalFileName(String(name.c_str())));
    // The cut comes before the suffix, so a long name never loses its take number: 140 units are
    // cut to 128, and take 2 then makes 131 with "_02".
    cutTo(legal, size_t(kMaxNameLength));
    out = String(legal.c_str());
    out.append(takeSuffix(take));
    return true;
}

// Returns 0 when out holds a name and 1 when there is none. It reads no record data, only the
// cached prefix, which is what lets the control thread call it.
int32 RLRecordNameHandler::getRecordFileName(const char16* trackName, int64 takeNumber, char16* out) {
    if (!out) return 1;
    String prefix;
    {
        // The lock covers just the copy of the prefix; the name is built after it is released.
        std::lock_guard<std::mutex> guard(prefixLock);
        prefix = cachedBaseName;
    }
    String name;
    if (!makeRecordFileName(prefix, String(trackName ? trackName : u""), takeNumber, name)) return 1;
    // One unit is held back for the terminator. The loop below fills the rest of the buffer with
    // zeros, so the text ends properly even when it had to be shortened.
    constexpr int32 kArea = IRecordNameProvider::kNameUnits - 1;
    const int32 length = name.length() < kArea ? name.length() : kArea;
    std::memcpy(out, name.text16(), size_t(length) * sizeof(char16));
    for (int32 i = length; i < IRecordNameProvider::kNameUnits; ++i) out[i] = 0;
    return 0;
}

FNPath* RLRecordNameHandler::makeRecordFilePath(const String& trackName, const FNPath* ownFolder) {
    MProject* manager = MProject::instance();
    if (!manager) return nullptr;
    // The active project's record folder: read from its pool on the main thread; the recorder's
    // control thread takes the copy the last change of the folder left (the pool is main-thread
    // state).
    FNPath folder(FPath::kFolder);
    if (UController::isMainThread()) {
        MRoot* root = manager->getActiveProject();
        PPool* pool = root ? root->getPool() : nullptr;
        const FNPath* poolFolder = pool ? pool->getRecordFolder() : nullptr;
        // This return comes before ownFolder is looked at, so a channel with its own folder still
        // gets no path while the project has no record folder.
        if (!poolFolder) return nullptr;
        folder = *poolFolder;
    } else {
        // The flag and the path are read under one lock, so they belong to the same change of the
        // folder.
        std::lock_guard<std::mutex> guard(prefixLock);
        if (!hasPoolFolder) return nullptr;
        folder = poolFolderCopy;
    }
    if (ownFolder) folder = *ownFolder;
    ITakeCounter* counter = manager->getTakeCounter();
    // Without a take counter the files are numbered from take 0, which gives the suffix "_00".
    const int64 take = counter ? counter->getTakeCount() : 0;

    String name;
    PluxDeck* deck = PluxDeck::instance();
    // The deck is asked for its provider, which need not be this handler when another one
    // registered first.
    if (IRecordNameProvider* provider = deck ? deck->getRecordNameProvider() : nullptr) {
        char16 buffer[IRecordNameProvider::kNameUnits] = {};
        if (provider->getRecordFileName(trackName.text16(), take, buffer) == 0) {
            // The last unit is forced to zero because the provider may be foreign code that filled
            // the whole buffer.
            buffer[IRecordNameProvider::kNameUnits - 1] = 0;
            name = legalFileName(String(buffer));
        }
    }
    // Reached when there is no provider, when it declined, or when its name was empty. Track
    // "Kick" in take 2 then becomes "Kick_02".
    if (name.isEmpty()) {
        name = trackName;
        name.append(takeSuffix(take));
    }
    // The record file type's extension, a unique name (no file is written over), the folder made
    // when missing: as every record file gets them.
    RecordFilePathService common;
    // A local common service does this work. Asking the registered service would lead straight
    // back into this method, since the handler itself is normally registered there.
    return common.makeRecordFilePath(name, &folder);
}

void RLRecordNameHandler::refreshNames() {
    String prefix;
    computePrefix(prefix);
    bool changed = false;
    {
        std::lock_guard<std::mutex> guard(prefixLock);
        if (prefix.compare(cachedBaseName) != 0 || prefix.length() != cachedBaseName.length()) {
            cachedBaseName = prefix;
            changed = true;
        }
    }
    PluxDeck* deck = PluxDeck::instance();
    // Called after the lock is released: prefixLock is not recursive, so a name request coming
    // back from the deck on this thread would block on it. An unchanged prefix leaves the prepared
    // files alone.
    if (changed && deck && deck->getRecordNameProvider() == this) deck->refreshRecordFiles();
}

void RLRecordNameHandler::updateBroadcastDefaults() {
    // Separators are added only after existing text: production "Gala" with no artist and director
    // "D" gives "Gala - Director: D", and a director alone gives "Director: D".
    std::u16string description = units(data->getProduction());
    if (!data->getArtist().isEmpty()) {
        if (!description.empty()) description += u" - ";
        description += units(data->getArtist());
    }
    if (!data->getDirector().isEmpty()) {
        if (!description.empty()) description += u" - ";
        description += u"Director: " + units(data->getDirector());
    }
    setDefaultBwfDescription(description.empty() ? applicationName() : String(description.c_str()));
    setDefaultBwfAuthor(data->getEngineer().isEmpty() ? applicationName() : data->getEngineer());
    // The coding history of every take names the program that wrote it.
    setRecordProgramName(applicationName());
}

// ---- Texts and switches ----

void RLRecordNameHandler::setProduction(const String& text) {
    // An unchanged text ends here, so the folder and the prepared files are not touched for
    // nothing.
    if (text.compare(data->getProduction()) == 0 && text.length() == data->getProduction().length()) return;
    data->setProduction(text);
    applyRecordFolder();
    refreshNames();
    updateBroadcastDefaults();
}

void RLRecordNameHandler::setArtist(const String& text) {
    if (text.compare(data->getArtist()) == 0 && text.length() == data->getArtist().length()) return;
    // The artist can be part of all three results, the subfolder, the name prefix and the
    // description, so all three are renewed below.
    data->setArtist(text);
    applyRecordFolder();
    refreshNames();
    updateBroadcastDefaults();
}

void RLRecordNameHandler::setEngineer(const String& text) {
    data->setEngineer(text);
    // The engineer appears in neither names nor folders, so only the broadcast author needs
    // renewing.
    updateBroadcastDefaults();
}

void RLRecordNameHandler::setDirector(const String& text) {
    data->setDirector(text);
    updateBroadcastDefaults();
}

void RLRecordNameHandler::setProductionInFileName(bool on) {
    data->setFlag(RLRecordData::kProductionForFile, on);
    // This switch affects the prefix alone; the broadcast description names the production whether
    // it is on or off.
    refreshNames();
}

void RLRecordNameHandler::setArtistInFileName(bool on) {
    data->setFlag(RLRecordData::kArtistForFile, on);
    refreshNames();
}

void RLRecordNameHandler::setArtistInSubFolder(bool on) {
    data->setFlag(RLRecordData::kArtistForFolder, on);
    // The subfolder is part of the path and not of the file name, so the prefix stays as it is.
    applyRecordFolder();
}

bool RLRecordNameHandler::isProductionInFileName() const {
    return data->hasFlag(RLRecordData::kProductionForFile);
}

bool RLRecordNameHandler::isArtistInFileName() const {
    return data->hasFlag(RLRecordData::kArtistForFile);
}

bool RLRecordNameHandler::isArtistInSubFolder() const {
    return data->hasFlag(RLRecordData::kArtistForFolder);
}

// ---- Folders ----

String RLRecordNameHandler::makeArtistFolderName(const String& artist) {
    // The name is made legal before the test for dots, so the test sees the text that would really
    // be appended. Separators are already replaced by then, so the result is a single level.
    String name = legalFileName(artist);
    std::u16string text = units(name);
    // A name made of dots only would name the folder itself or its parent (or hide itself).
    if (text.empty() || text.find_first_not_of(u'.') == std::u16string::npos) return String();
    return name;
}

FNPath RLRecordNameHandler::getRecordPath() const {
    FNPath path(FPath::kFolder);
    if (data->countRecordFolders() == 0) return path;
    path = data->getActiveRecordFolder();
    // An empty active folder gets no subfolder. The artist alone would make a relative path that
    // is no longer empty, and applyRecordFolder() would take it for a real folder.
    if (data->hasFlag(RLRecordData::kArtistForFolder) && !data->getArtist().isEmpty() && !isEmptyPath(path)) {
        const String folder = makeArtistFolderName(data->getArtist());
        if (!folder.isEmpty()) path.append(folder.text16(), FPath::kFolder);
    }
    return path;
}

void RLRecordNameHandler::applyRecordFolder() {
    const FNPath path = getRecordPath();
    const bool none = isEmptyPath(path);
    const FNPath* poolFolder = nullptr;
    if (MRoot* root = activeRoot())
        if (PPool* pool = root->getPool()) {
            // The pool gets null, not an empty path, when there is no folder to record into.
            pool->setPhysicalRecordFolder(none ? nullptr : &path);
            // Read back from the pool instead of copying path, so that the control thread's copy
            // matches what makeRecordFilePath() reads from the pool on the main thread.
            poolFolder = pool->getRecordFolder();
        }
    {
        std::lock_guard<std::mutex> guard(prefixLock);
        hasPoolFolder = poolFolder != nullptr;
        poolFolderCopy = poolFolder ? *poolFolder : FNPath(FPath::kFolder);
    }
    if (PluxDeck* deck = PluxDeck::instance()) {
        FNPath* copy = none ? nullptr : new FNPath(path);
        deck->setRecordFolder(copy);
        // The reference from the creation is given up once the deck has been handed the path.
        if (copy) copy->release();
    }
}

bool RLRecordNameHandler::addRecordFolder(const FNPath& folder) {
    // This only changes the data. Callers that want the folder in force follow it with
    // applyRecordFolder() or publishData().
    return data->addRecordFolder(folder);
}

namespace {

// The project's folder, the one the project file lies in.
bool projectFolderOf(const MRoot& root, FNPath& out) {
    const FNPath* file = root.getDocumentPath();
    if (!file) return false;
    out = *file;
    // A document "/Music/Song/Song.x" gives "/Music/Song". When this fails, out already holds the
    // file's path, so callers must not use it after false.
    if (!out.goToParent()) return false;
    // The copied path still has the kind of the document file, so it is marked as a folder before
    // anything is appended to it.
    out.setKind(FPath::kFolder);
    return true;
}

// The active project's "Audio" folder (a new path the caller releases), null without a project
// on disk.
FNPath* projectAudioFolder() {
    // The deck's own answer comes first; only without one is the folder derived from where the
    // project file lies.
    if (PluxDeck* deck = PluxDeck::instance())
        if (FNPath* folder = deck->getProjectAudioFolder()) return folder;
    MRoot* root = activeRoot();
    FNPath folder(FPath::kFolder);
    if (!root || !projectFolderOf(*root, folder)) return nullptr;
    return PluxDeck::makeAudioFolderPath(folder);
}

bool makeFolder(FNPath& folder) {
    FNFileSystem* files = FNFileSystem::instance();
    return files->folderExists(&folder) || files->createFolder(&folder);
}

} // namespace

void RLRecordNameHandler::resetRecordFolderToProject() {
    FNPath* audio = projectAudioFolder();
    // Without a project on disk there is no folder to switch to, and the active folder stays as it
    // was.
    if (!audio) return;
    // A folder that cannot be made is not listed, so a failure here leaves the previous folder
    // active.
    if (makeFolder(*audio)) {
        addRecordFolder(*audio);
        applyRecordFolder();
    }
    audio->release();
}

void RLRecordNameHandler::resetToDefaults() {
    FAttributes empty;
    // The engineer is set after this step because restoring the empty set would wipe it.
    data->restoreAttributes(empty);
    if (FDefaultPool* pool = FDefaultPool::instance())
        if (FDefaults* group = pool->getDefaults(kSettingsGroup, 0, true))
            if (const char16* engineer = group->getString(kEngineerKey)) data->setEngineer(String(engineer));
    resetRecordFolderToProject();
    // Needed although the folder step may already have applied the folder: that step stops early
    // without a project on disk, and it renews neither the names nor the broadcast defaults.
    publishData();
}

// ---- Projects ----

bool RLRecordNameHandler::restoreFromRoot(MRoot& root) {
    FIntIDAttribute* entry = root.findAttribute(kRecordDataId);
    CmObject* object = entry ? entry->getObject() : nullptr;
    // The object's type is checked before the static cast, as the attribute comes with the project
    // and might hold something else.
    if (!object || !object->isTypeOf("FAttributes")) return false;
    data->restoreAttributes(*static_cast<FAttributes*>(object));

    // The folder a project names is outside data: it is recorded into only when it lies inside
    // the project's folder or the user confirmed it; otherwise the project's "Audio" folder is.
    bool available = false;
    FNPath projectFolder(FPath::kFolder);
    if (data->countRecordFolders() > 0 && projectFolderOf(root, projectFolder)) {
        FNPath resolved(FPath::kFolder);
        if (checkProjectRecordFolder(data->getActiveRecordFolder(), projectFolder, &resolved) ==
            ProjectRecordFolder::kUse) {
            // The resolved path is recorded into, not the stored text, so the folder used is the
            // one that was checked.
            addRecordFolder(resolved);
            // The artist's folder inside a usable record folder is made when it is missing: that
            // is no lost location to warn about.
            FNPath path = getRecordPath();
            available = FNFileSystem::instance()->exists(&path) || makeFolder(path);
        }
    }
    if (!available) {
        FNPath* audio = projectAudioFolder();
        if (!audio) return false;
        makeFolder(*audio);
        addRecordFolder(*audio);
        // projectAudioFolder() handed over a reference; the data was given the path by value
        // reference and not this pointer.
        audio->release();
        UAlertController::alert(kFolderMissingText, UAlertController::kInformation, u"OK");
    }
    publishData();
    return true;
}

void RLRecordNameHandler::storeIntoRoot(MRoot& root) {
    auto* set = new FAttributes;
    // The set is filled before the root receives it, as the handler gives up ownership with that
    // call.
    data->storeAttributes(*set);
    // The root owns the set from now on.
    root.setAttributeObjectByKind(kRecordDataId, set, EventAttributes::kOwnedObject);
}

void RLRecordNameHandler::watchPool(PPool* pool) {
    // The same pool again changes nothing, which keeps the handler from being added as its
    // dependent twice.
    if (pool == watchedPool) return;
    if (watchedPool) {
        watchedPool->removeDependent(this);
        watchedPool->release();
    }
    watchedPool = pool;
    if (watchedPool) {
        // The reference keeps the pool alive until the handler has removed itself as dependent,
        // even when its project goes first.
        watchedPool->addRef();
        watchedPool->addDependent(this);
    }
}

void RLRecordNameHandler::noteProjectAudioFolder() {
    FNPath* audio = projectAudioFolder();
    hasProjectAudio = audio != nullptr;
    projectAudio = audio ? *audio : FNPath(FPath::kFolder);
    if (audio) audio->release();
}

void RLRecordNameHandler::followProjectFolder() {
    FNPath* audio = projectAudioFolder();
    if (!audio) return;
    // The active folder is compared with the "Audio" folder noted before the move. If the project
    // goes from "/A" to "/B", an active "/A/Audio" becomes "/B/Audio", while an active "/Takes"
    // stays.
    const bool wasProjectAudio = hasProjectAudio && data->countRecordFolders() > 0 &&
                                 data->getActiveRecordFolder().isEqual(&projectAudio);
    if (wasProjectAudio && !audio->isEqual(&projectAudio) && makeFolder(*audio)) {
        addRecordFolder(*audio);
        publishData();
    }
    // Noted again even when the record folder did not follow, so that the next move is compared
    // with the folder of this one.
    noteProjectAudioFolder();
    audio->release();
}

void RLRecordNameHandler::projectActivated(IRoot* root) {
    MRoot* project = castToMRoot(root);
    if (!project || !restoreFromRoot(*project)) resetToDefaults();
    // The folder is noted before the pool is watched, so a move reported by the pool finds the
    // right folder to compare with.
    noteProjectAudioFolder();
    watchPool(project ? project->getPool() : nullptr);
    if (!project) return;
    if (savingRoot && savingRoot != project) savingRoot->removeRootListener(this);
    savingRoot = project;
    project->addRootListener(this);
}

void RLRecordNameHandler::projectDeactivated(IRoot* root) {
    MRoot* project = castToMRoot(root);
    // Storing must come before resetToDefaults(), which empties the same data; the other way round
    // the project would get blank settings.
    if (project) storeIntoRoot(*project);
    watchPool(nullptr);
    resetToDefaults();
    if (project && project == savingRoot) {
        project->removeRootListener(this);
        savingRoot = nullptr;
    }
}

void RLRecordNameHandler::projectRemoved(IRoot* root) {
    // The takes of a project that closes, saved or not, are no longer the journal's to bring back.
    if (MRoot* closing = castToMRoot(root)) {
        RLTakeRecovery::noteProjectClosed(*closing);
        // Only the closing project's pool is let go; when another project is active, its pool
        // stays watched.
        if (closing->getPool() == watchedPool) watchPool(nullptr);
    }
    resetToDefaults();
    {
        // No file goes into the folder of a project that is closing.
        std::lock_guard<std::mutex> guard(prefixLock);
        // This must follow resetToDefaults(), which runs applyRecordFolder() and may set the flag
        // again. With it false, a path request off the main thread gets null.
        hasPoolFolder = false;
    }
    MRoot* project = castToMRoot(root);
    if (project && project == savingRoot) {
        project->removeRootListener(this);
        savingRoot = nullptr;
    }
}

void RLRecordNameHandler::beforeSave(IRoot* root) {
    MRoot* project = castToMRoot(root);
    // The data describes the active project, so storing it into another root being saved would
    // overwrite that project's own settings.
    if (!project || project != activeRoot()) return;
    storeIntoRoot(*project);
    // The tracks keep their event IDs in the file, so that a take a crash cut can find its track.
    RLTakeRecovery::registerTrackIds(*project);
    // The engineer also goes into the application's settings, where resetToDefaults() picks it up
    // for a project without record settings.
    if (FDefaultPool* pool = FDefaultPool::instance())
        if (FDefaults* group = pool->getDefaults(kSettingsGroup, 0, true))
            group->setString(kEngineerKey, data->getEngineer().text16());
}
