/*
 * Models one medium of the pool: its file path, a cached online state, a display name built from
 * path and history number, and a list of additional attributes made on demand. Queries go through
 * the path to the file system, and a new path drops the cached state. When a change is delivered,
 * the medium inserts, trashes or restores itself through the process-wide pool link, then tells
 * the observers. It is stored as attributes or in binary; both readers reset flags, origin time
 * and history number first and build the name last, because it needs the history number, which is
 * read after the path.
 */
#include "sequencer/model/media/pmediadescriptor.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/mcopymodeflags.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtypedreads.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/conversion/ttimefields.h"
#include "sequencer/ui/localization/ftranslator.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <unordered_set>
#include <vector>

CMOBJECT_REGISTER(PMediaDescriptor, MListNode, PMediaDescriptor::kClassVersion)

namespace {

// The update flags of a medium whose files came back, and of a changed origin time.
constexpr uint32 kDescriptorFilesBackUpdate = 0x1001;
constexpr uint32 kDescriptorOriginUpdate = 0x2000;

// The flags the earlier layout and the earlier "Flags" key carried, read back; the online state
// is found anew.
constexpr int32 kEarlierDescriptorFlags = ~(PMediaDescriptor::kOnlineChecked | PMediaDescriptor::kOnline);

// Made on the first call, so code that registers during static initialisation does not depend on
// the order in which source files are initialised.
std::vector<PMediaDescriptor::Observer*>& descriptorObservers() {
    static std::vector<PMediaDescriptor::Observer*> list;
    return list;
}

PMediaDescriptor::PoolLink*& descriptorPoolLink() {
    static PMediaDescriptor::PoolLink* link = nullptr;
    return link;
}

// The copy belongs to the caller, who releases it; null stays null, so a medium can be without a
// path.
FNPath* copyDescriptorPath(const FNPath* path) {
    return path ? new FNPath(*path) : nullptr;
}

bool isStoredDescriptorEntry(const FAttributeValue* entry) {
    return !entry->hasMark(FAttributeValue::kNotStored) && !entry->hasMark(FAttributeValue::kPointer);
}

// An entry's smallest binary form: an empty key and the flag word.
constexpr int64 kSmallestDescriptorEntry = 4 + 2;

// The additional attributes as the count of the stored entries, then each entry's binary form.
bool saveDescriptorEntries(const FAttributes* additional, CmArchive& archive) {
    FStream* stream = archive.getStream();
    const CmArray* entries = additional ? additional->getEntries() : nullptr;
    const int32 total = entries ? entries->count() : 0;
    // Counted in a pass of its own because the number goes in front of the entries. With three
    // entries, one of them marked not stored, 2 is written and then two records. Both passes must
    // use the same test, or the reader would look for more or fewer records than there are.
    int32 stored = 0;
    for (int32 i = 0; i < total; ++i)
        if (isStoredDescriptorEntry(additional->entryAt(i))) ++stored;
    if (!stream->writeInt32(stored)) return false;
    for (int32 i = 0; i < total; ++i) {
        FStringIDAttribute* entry = additional->entryAt(i);
        if (isStoredDescriptorEntry(entry) && !entry->save(archive)) return false;
    }
    return true;
}

// Reads the counted entries into a new list (one reference, null after a failure). The count is
// checked against the bytes left before anything is made; an entry that fails alone is dropped,
// a broken stream ends the read.
FAttributes* loadDescriptorEntries(CmArchive& archive) {
    FStream* stream = archive.getStream();
    int32 count = 0;
    if (!stream->readInt32(count)) {
        archive.setError(CmArchive::kStreamError, "PMediaDescriptor");
        return nullptr;
    }
    if (count < 0) {
        archive.setError(CmArchive::kNegativeLength, "PMediaDescriptor");
        return nullptr;
    }
    const int64 remaining = stream->remainingBytes();
    // A negative remaining count skips this test. Otherwise each entry needs at least six bytes:
    // with 60 bytes left, a count of 10 passes and 11 is refused before the loop starts.
    if (remaining >= 0 && int64(count) > remaining / kSmallestDescriptorEntry) {
        archive.setError(CmArchive::kStreamError, "PMediaDescriptor");
        return nullptr;
    }
    auto* list = new FAttributes;
    for (int32 i = 0; i < count; ++i) {
        auto* entry = new FStringIDAttribute;
        // Compared after a failed load to tell whether the entry has reported its own error.
        const int32 errorsBefore = archive.countErrors();
        if (!entry->load(archive)) {
            entry->release();
            // An entry that fails without saying why ran out of data.
            if (archive.countErrors() == errorsBefore)
                archive.setError(CmArchive::kStreamError, "PMediaDescriptor");
            const int32 status = archive.getStatus();
            if (status == CmArchive::kStreamError || status == CmArchive::kNegativeLength) {
                list->release();
                return nullptr;
            }
            // Cleared so that one dropped entry does not make the final status test in load fail
            // the whole medium.
            archive.resetStatus();
            continue;
        }
        list->addEntry(entry);
    }
    return list;
}

// A file name that stays inside its folder: not empty, no separator, not "." or "..".
bool isPlainDescriptorFileName(const char16* name) {
    if (!name || !name[0]) return false;
    // Both separators are refused whatever the platform, so "sub/take.wav" and "sub\take.wav" fail
    // alike.
    for (const char16* c = name; *c; ++c)
        if (*c == u'/' || *c == u'\\') return false;
    String text(name);
    return !(text == String(u".") || text == String(u".."));
}

// Whether the event plays the medium inside an open project: the node holding it, or a node
// above it, is the track list of the root it belongs to. An event taken out of the project still
// names the medium but does not count: one kept by the undo history (it has no holding node) or
// one inside a track that was removed (its holders lead nowhere).
bool isDescriptorUserInProject(const MEvent& user) {
    std::vector<MDataNode*> work;
    std::unordered_set<MDataNode*> reached;
    if (MDataNode* holder = user.getParentNode()) {
        work.push_back(holder);
        reached.insert(holder);
    }
    // The list grows while it is walked, so it is read by index; an iterator could become invalid
    // on push_back. The reached set lets a node in once, so shared holders are not searched twice
    // and a loop among them still ends.
    for (size_t i = 0; i < work.size(); ++i) {
        const MRoot* root = work[i]->getRoot();
        if (root && root->getDataNode() == work[i]) return true;
        for (CmLinkedListIterator it(&work[i]->getUsers()); !it.isDone();) {
            // The users of a node must be MEvent objects, since this cast does not test them.
            auto* above = static_cast<MEvent*>(it.next());
            MDataNode* holder = above ? above->getParentNode() : nullptr;
            if (holder && reached.insert(holder).second) work.push_back(holder);
        }
    }
    return false;
}

// Whether an event of any open project plays the medium: a clip another open project plays too
// (an event pasted there) is used while either plays it. The medium keeps the root of its pool's
// project meanwhile, so the other project is found through the events, not through the medium.
bool isDescriptorUsedInProject(const MDataNode& medium) {
    for (CmLinkedListIterator it(&medium.getUsers()); !it.isDone();) {
        auto* user = static_cast<MEvent*>(it.next());
        if (user && isDescriptorUserInProject(*user)) return true;
    }
    return false;
}

// Takes UTF-8, the form snprintf and strftime results are in here, and adds it behind what out
// already holds. Callers that want fresh text empty out first.
void appendDescriptorText(String& out, const char8* text) {
    String part;
    part.fromUTF8(text);
    out.append(part.text16());
}

} // namespace

// --- observers and the pool link ---

void PMediaDescriptor::addObserver(Observer* observer) {
    auto& list = descriptorObservers();
    // Null and repeated observers are ignored, so an observer is told once per event and a single
    // removeObserver takes it out.
    if (observer && std::find(list.begin(), list.end(), observer) == list.end()) list.push_back(observer);
}

void PMediaDescriptor::removeObserver(Observer* observer) {
    auto& list = descriptorObservers();
    list.erase(std::remove(list.begin(), list.end(), observer), list.end());
}

// The first refusal ends the round, and observers further down the list are not asked. Without
// observers the answer is true.
bool PMediaDescriptor::askObservers(PMediaDescriptor* descriptor, CmObject* object) {
    // A copy: an observer may remove itself while it is asked.
    const std::vector<Observer*> list = descriptorObservers();
    for (Observer* observer : list)
        if (!observer->mayProceed(descriptor, object)) return false;
    return true;
}

void PMediaDescriptor::tellObservers(PMediaDescriptor* descriptor, CmObject* object) {
    // Walked as a copy too. An observer that another one removes during the round is still called,
    // so it has to live until the round ends.
    const std::vector<Observer*> list = descriptorObservers();
    for (Observer* observer : list) observer->event(descriptor, object);
}

// The link is not owned and replaces the one set before. Null is allowed: the code here tests the
// link before it calls through it.
void PMediaDescriptor::setPoolLink(PoolLink* link) {
    descriptorPoolLink() = link;
}

PMediaDescriptor::PoolLink* PMediaDescriptor::getPoolLink() {
    return descriptorPoolLink();
}

// --- life ---

PMediaDescriptor::PMediaDescriptor(const FNPath* path) : path(copyDescriptorPath(path)) {
    refreshDisplayName(false);
}

// The copy gets a path and an attribute list of its own, plus asset id and origin time. Pool,
// history number and state flags are not taken over and start from their member defaults, so the
// name is built anew instead of being kept from other.
PMediaDescriptor::PMediaDescriptor(const PMediaDescriptor& other)
    : MListNode(other), IMediaDescriptor(), path(copyDescriptorPath(other.path)), assetOID(other.assetOID),
      originTime(other.originTime),
      additional(other.additional ? new FAttributes(*other.additional) : nullptr) {
    refreshDisplayName(false);
}

PMediaDescriptor::~PMediaDescriptor() {
    if (path) path->release();
    if (additional) additional->release();
}

// While the medium is in a pool that has a root, only that root is accepted. Null is refused as
// well, so the medium keeps its root when its last event goes. Without a pool, or with a pool that
// has no root, anything is accepted.
bool PMediaDescriptor::acceptsRoot(const MRoot* newRoot) const {
    const MRoot* own = pool ? pool->getRoot() : nullptr;
    return !own || newRoot == own;
}

void PMediaDescriptor::setRoot(MRoot* newRoot) {
    if (!acceptsRoot(newRoot)) return;
    MListNode::setRoot(newRoot);
}

tresult PMediaDescriptor::queryInterface(const TUID& iid, void** obj) {
    if (iid == IMediaDescriptor::iid) {
        // By the COM rule the pointer handed out carries a reference, which the caller releases.
        addRef();
        *obj = static_cast<IMediaDescriptor*>(this);
        return kResultOk;
    }
    return MListNode::queryInterface(iid, obj);
}

// --- medium queries ---

bool PMediaDescriptor::isOnline() {
    if (!path) return false;
    // Looks at the disk only while kOnlineChecked is clear; a file removed later goes unnoticed
    // until checkOnline runs again. Called from here, checkOnline sends no message, because its
    // test for a medium that came back needs this flag set.
    if (!(stateFlags & kOnlineChecked)) checkOnline();
    return (stateFlags & kOnline) != 0;
}

FNPath* PMediaDescriptor::getPath(int32 index) const {
    return index == 0 ? path : nullptr;
}

bool PMediaDescriptor::setPath(const FNPath* newPath, int32 index) {
    if (index != 0) return false;
    // Copied before the old path is released, since newPath can be the held path itself, as when
    // the result of getPath is passed back in.
    FNPath* copy = copyDescriptorPath(newPath);
    if (path) path->release();
    path = copy;
    stateFlags &= ~kOnlineChecked;
    // Taking the path away leaves the display name as it was.
    if (path) refreshDisplayName(true);
    return true;
}

bool PMediaDescriptor::fileExists(int32 index) const {
    FNPath* file = getPath(index);
    FNFileSystem* system = FNFileSystem::instance();
    return file && system && file->isAbsolute() && system->fileExists(file);
}

// True means that the file was deleted or that there was none to delete. The medium keeps its path
// either way.
bool PMediaDescriptor::deleteFile(bool toRecycleBin) {
    if (!path) return false;
    FNFileSystem* system = FNFileSystem::instance();
    if (!system) return false;
    // A path that is not absolute names no file of the medium (it reports missing): the file of
    // that name in the program's current folder is not the medium's and is left alone.
    if (!path->isAbsolute() || !system->fileExists(path)) return true;
    return toRecycleBin ? system->moveToRecycleBin(path) : system->deleteFile(path);
}

// Renames the file directly, without asking the pool. The form with an option goes through the
// pool link instead.
bool PMediaDescriptor::renameFile(const char16* newName) {
    FNFileSystem* system = FNFileSystem::instance();
    // As for deleting: a path that is not absolute names no file of the medium.
    if (!path || !system || !path->isAbsolute() || !isPlainDescriptorFileName(newName)) return false;
    if (!system->rename(path, newName)) return false;
    stateFlags &= ~kOnlineChecked;
    refreshDisplayName(true);
    return true;
}

bool PMediaDescriptor::isOnRemovableVolume(int32 index) const {
    FNPath* file = getPath(index);
    FNFileSystem* system = FNFileSystem::instance();
    return file && system && (system->getVolumeKind(file) & kVolumeRemovable) != 0;
}

double PMediaDescriptor::getLengthSeconds() const {
    const double rate = getSampleRate();
    // Written this way round so that a rate that is not a number fails too, along with zero and
    // negative rates; the conversion below needs a positive one.
    if (!(rate > 0.0)) return 0.0;
    return TTime(TTimeDomain::kSamples, rate, double(getFrameCount())).convertTo(gSecondsDomain);
}

bool PMediaDescriptor::getInfoText(String& out) const {
    // The English format is also the key for the translation. A translation must keep the three
    // conversions in this order, since the arguments are fixed: 96000 frames at 48000 Hz give
    // "48.000 kHz   96000 Frames   2.000 s" when untranslated.
    const char16* format = FTranslator::instance()->translate(u"%.3f kHz   %I64d Frames   %s");
    String length;
    getLengthText(length);
    // The format's 64-bit conversion is the Windows one; this program prints with its own.
    String pattern(format);
    std::string narrow(pattern.text8());
    // The 5 is the length of "%I64d". The search starts again from the front after each
    // replacement and ends when none is left.
    for (size_t at = narrow.find("%I64d"); at != std::string::npos; at = narrow.find("%I64d"))
        narrow.replace(at, 5, "%" PRId64);
    char8 buffer[256];
    // Text beyond 255 bytes is cut off at the end of the buffer.
    std::snprintf(buffer, sizeof(buffer), narrow.c_str(), double(getSampleRate()) / 1000.0,
                  int64_t(getFrameCount()), length.text8());
    out.assign(u"");
    appendDescriptorText(out, buffer);
    return true;
}

bool PMediaDescriptor::getTypeText(String& out) const {
    if (!path) return false;
    out = path->getFileType().getDescription();
    return true;
}

bool PMediaDescriptor::getMetadataText(String&) const {
    return false;
}

bool PMediaDescriptor::getDateText(String& out) const {
    FNFileSystem* system = FNFileSystem::instance();
    int64 modified = 0, created = 0;
    if (!path || !system || !system->getFileTimes(path, modified, created)) return false;
    // The file time is taken as seconds since the epoch. localtime_r fills the caller's own
    // record, where localtime would use one shared by the whole process.
    const std::time_t seconds = std::time_t(modified);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return false;
    char8 buffer[128];
    // strftime returns 0 when the text does not fit, and the buffer must not be read then. Since
    // out is emptied only afterwards, a failure leaves it untouched.
    if (std::strftime(buffer, sizeof(buffer), "%x   %H:%M", &local) == 0) return false;
    out.assign(u"");
    appendDescriptorText(out, buffer);
    return true;
}

bool PMediaDescriptor::getLengthText(String& out) const {
    const double seconds = getLengthSeconds();
    // Eight bytes longer than the time text, to leave room for the unit added behind it.
    char8 buffer[TTimeFields::kTextSize + 8];
    out.assign(u"");
    // Below a minute the length is plain seconds with three decimals: 12.5 gives "12.500 s". From
    // 60 seconds on it is split into time fields.
    if (seconds < 60.0) {
        String format(FTranslator::instance()->translate(u"%.3lf s"));
        std::snprintf(buffer, sizeof(buffer), format.text8(), seconds);
        appendDescriptorText(out, buffer);
        return true;
    }
    TTimeFields fields(TTimeDomain::kSeconds);
    fields.setFlags(TTimeFields::kCompact | TTimeFields::kHideFinest);
    fields.fromTime(TTime(gSecondsDomain, seconds));
    char8 text[TTimeFields::kTextSize];
    int32 length = fields.toString(text);
    // Without the milliseconds.
    length = std::max(0, length - 4);
    text[length] = 0;
    // The unit follows the largest field: 90 seconds end in "m", 3600 and more in "h". A
    // translation must keep the single %s.
    String format(FTranslator::instance()->translate(seconds < 3600.0 ? u"%s m" : u"%s h"));
    std::snprintf(buffer, sizeof(buffer), format.text8(), text);
    appendDescriptorText(out, buffer);
    return true;
}

// The base medium has nothing to cache: writing reports false, while reading succeeds without
// taking a byte from the stream.
bool PMediaDescriptor::writeCacheData(FStream&) {
    return false;
}

bool PMediaDescriptor::readCacheData(FStream&) {
    return true;
}

// --- descriptor state ---

void PMediaDescriptor::setHistoryNumber(int32 number) {
    // An unchanged number ends here, so it causes no name change message.
    if (number == historyNumber) return;
    historyNumber = number;
    refreshDisplayName(true);
}

void PMediaDescriptor::refreshDisplayName(bool notify) {
    String name;
    if (path) {
        path->getNameWithoutExtension(name, false);
        if (historyNumber > 0) {
            String format(FTranslator::instance()->translate(u" (%d)"));
            char8 buffer[64];
            // The number shown is one above the stored one: "Take.wav" with history number 1
            // becomes "Take (2)", and with 0 it stays "Take". Without a path the name is empty.
            std::snprintf(buffer, sizeof(buffer), format.text8(), historyNumber + 1);
            appendDescriptorText(name, buffer);
        }
    }
    // Changes to a medium in use go through setName. Constructors and readers pass false and store
    // the name quietly.
    if (notify)
        setName(name.text16());
    else
        assignNameQuietly(name);
}

// Ends at the first missing file. A path count of zero gives true, which is why isOnline tests the
// path before it comes here.
bool PMediaDescriptor::checkFilesExist() const {
    for (int32 i = 0, n = getPathCount(); i < n; ++i)
        if (!fileExists(i)) return false;
    return true;
}

bool PMediaDescriptor::checkOnline() {
    if (!checkFilesExist()) {
        stateFlags &= ~kOnline;
    } else {
        // A medium that had been found missing has come back.
        if (!(stateFlags & kOnline) && (stateFlags & kOnlineChecked)) {
            // Sent only on the step from known missing to present. A first check, or the first one
            // after setPath, finds kOnlineChecked clear and sets the state silently.
            setDirty(kDescriptorFilesBackUpdate);
            notifyChanged(1);
        }
        stateFlags |= kOnline;
    }
    stateFlags |= kOnlineChecked;
    return (stateFlags & kOnline) != 0;
}

void PMediaDescriptor::setAssetOID(const char8* text) {
    assetOID.assign(u"");
    if (text) assetOID.fromUTF8(text);
}

void PMediaDescriptor::setAssetOID(const char16* text) {
    assetOID = String(text ? text : u"");
}

void PMediaDescriptor::setOriginTime(double seconds) {
    // The old value is not compared, so setting the same time again also marks the medium and
    // tells its dependents.
    originTime = seconds;
    setDirty(kDescriptorOriginUpdate);
    notifyChanged(1);
}

FAttributes& PMediaDescriptor::getAdditional() {
    // Made on first use. The reference leads to the list held now; restoring or loading can put
    // another list in its place, so callers should not keep it across those calls.
    if (!additional) additional = new FAttributes;
    return *additional;
}

CmObject* PMediaDescriptor::getReference() const {
    // Looks in the list directly instead of through getAdditional, so that a mere query does not
    // create one. The object is lent.
    FStringIDAttribute* entry = additional ? additional->find(kReferenceKey) : nullptr;
    return entry ? entry->getObject() : nullptr;
}

void PMediaDescriptor::setReference(CmObject* object) {
    if (!object) {
        if (additional) additional->remove(kReferenceKey);
        return;
    }
    // The list is given a reference of its own. Taking it first also keeps the object alive when
    // the same one is already stored and the old entry is let go.
    object->addRef();
    getAdditional().setObject(kReferenceKey, object, true);
}

PMediaDescriptor* PMediaDescriptor::asAudioClip(PMediaDescriptor* descriptor) {
    return descriptor && descriptor->isTypeOf("PAudioClip") ? descriptor : nullptr;
}

// --- IMediaDescriptor ---

FUnknown* PMediaDescriptor::getFilePath() {
    FNPath* file = getPath(0);
    return file && file->isTypeOf("FNPath") ? static_cast<FObject*>(file) : nullptr;
}

int32 PMediaDescriptor::setFilePath(FUnknown* unknown) {
    CmObject* object = castToCmObject(unknown);
    if (!object || !object->isTypeOf("FNPath")) return 1;
    // setPath copies the path, so the caller keeps its own object and can change or release it
    // afterwards.
    setPath(static_cast<FNPath*>(object), 0);
    return 0;
}

const char16* PMediaDescriptor::getDisplayName() {
    return getName().text16();
}

int32 PMediaDescriptor::setAttribute(const char8* id, const FTaggedValue& value, bool persistent) {
    if (!id) return kNotImplemented;
    FAttributes& list = getAdditional();
    // Has to be asked before anything is set, as the persistent argument counts only when the
    // entry is created. A new entry with persistent false gets the marks that keep it from being
    // stored and copied; for an existing one no marks are passed.
    const bool existed = list.find(id) != nullptr;
    const int32 marks =
        (existed || persistent) ? 0 : (FAttributeValue::kCreateNotStored | FAttributeValue::kCreateNotCopied);
    switch (value.getKind()) {
    case FTaggedValue::kInteger:
        list.setInt(id, value.value.intValue, marks);
        return 0;
    case FTaggedValue::kFloat:
        list.setFloat(id, value.value.floatValue, marks);
        return 0;
    case FTaggedValue::kString8:
        // A null text is stored as an empty one, while a null object below removes the entry.
        list.setString8(id, value.value.string8 ? value.value.string8 : "", true, marks);
        return 0;
    case FTaggedValue::kString16:
        list.setString(id, value.value.string16 ? value.value.string16 : u"", true, marks);
        return 0;
    case FTaggedValue::kObject: {
        FUnknown* unknown = value.value.object;
        if (!unknown) {
            // Returns 0 even if there was no such entry, since the wanted result is reached either
            // way.
            list.remove(id);
            return 0;
        }
        if (CmObject* object = castToCmObject(unknown)) {
            object->addRef();
            list.setObject(id, object, true, marks);
            return 0;
        }
        // An object that is no CmObject is kept as a bare interface. That needs an existing cell,
        // so a missing one is first created as integer 0, which also applies the marks, and then
        // given the interface. The reference taken here goes to the cell, or is given back when
        // there is no cell.
        unknown->addRef();
        FStringIDAttribute* cell = list.find(id);
        if (!cell) {
            list.setInt(id, 0, marks);
            cell = list.find(id);
        }
        if (!cell) {
            unknown->release();
            return kNotImplemented;
        }
        cell->setInterface(unknown, FAttributeValue::kOwned);
        return 0;
    }
    default:
        return kNotImplemented;
    }
}

int32 PMediaDescriptor::getAttribute(const char8* id, FTaggedValue& out) {
    FStringIDAttribute* cell = additional && id ? additional->find(id) : nullptr;
    // A missing entry returns 1 and leaves out untouched. Past this point out has been cleared,
    // whatever the result.
    if (!cell) return 1;
    out.clear();
    // Interfaces that setAttribute stored as no CmObject are not handed back; the caller learns of
    // them only by this code.
    if (cell->getInterface()) return kNotImplemented;
    if (cell->isInteger()) {
        out = FTaggedValue(cell->getIntRaw());
    } else if (cell->isFloat()) {
        out = FTaggedValue(cell->getFloatRaw());
    } else if (cell->isString()) {
        // Lent: the record points at the cell's text and frees nothing.
        if (cell->isWide()) {
            out.type = FTaggedValue::kString16;
            out.value.string16 = cell->getString16();
        } else {
            out.type = FTaggedValue::kString8;
            out.value.string8 = cell->getString8();
        }
    } else if (cell->isObject()) {
        CmObject* object = cell->getObject();
        if (!object) return 1;
        // Lent like the texts: no reference is added, so a caller that keeps the object beyond the
        // entry's life adds its own.
        out.type = FTaggedValue::kObject;
        out.value.object = static_cast<FObject*>(object);
    } else {
        return 1;
    }
    return 0;
}

// The result is a code, not a truth value: 0 means the entry is there, 1 that it is not.
// removeAttribute answers in the same way, with 0 for an entry removed.
int32 PMediaDescriptor::hasAttribute(const char8* id) {
    return additional && id && additional->find(id) ? 0 : 1;
}

int32 PMediaDescriptor::removeAttribute(const char8* id) {
    return additional && id && additional->remove(id) ? 0 : 1;
}

int32 PMediaDescriptor::renameFile(const char16* newName, int32 option) {
    // Lets the caller tell a medium outside a pool from a rename that failed, which returns 1, as
    // does an absent link.
    if (!pool) return kNoPool;
    // Only a plain name reaches the pool: the file stays in its folder.
    if (!isPlainDescriptorFileName(newName)) return 1;
    PoolLink* link = descriptorPoolLink();
    return link && link->renameMediumFile(*pool, *this, newName, option) ? 0 : 1;
}

IMediaPool* PMediaDescriptor::getOwningPool() {
    PoolLink* link = descriptorPoolLink();
    return pool && link ? link->interfaceOf(*pool) : nullptr;
}

// --- node ---

void PMediaDescriptor::onChangeDelivered(int32 message) {
    MRoot* root = getRoot();
    PoolLink* link = descriptorPoolLink();
    bool ranUseStep = false;
    // Only a root whose updates are running gets the use step and the observers. While updates are
    // suspended, just the base class hears of the change. A medium without a root skips this step
    // too, but its pool is still told below.
    if (root && !root->areUpdatesSuspended()) {
        ranUseStep = true;
        if (hasNodeFlag(NodeReportsChanges) && link) {
            const bool used = isDescriptorUsedInProject(*this);
            if (used) {
                // A medium that is played but in no pool is put into the pool of its root, with a
                // reference added for the insertion.
                if (!pool && root->getPool()) {
                    addRef();
                    link->insertMedium(*root->getPool(), *this);
                }
                // The pool is read again because the insertion may have set it. This brings a
                // recorded medium back when an event plays it again, for instance after an undo.
                if ((stateFlags & kRecorded) && pool && link->isInTrash(*pool, *this))
                    link->restoreMediumFromTrash(*pool, *this);
            } else if ((stateFlags & kRecorded) && pool && !link->isInTrash(*pool, *this)) {
                // Only recorded media go to the trash when no event in a project plays them;
                // others stay in the pool unused. The trash test keeps a medium already there from
                // being moved again at the next change.
                link->moveMediumToTrash(*pool, *this);
            }
        }
        const std::vector<Observer*> list = descriptorObservers();
        for (Observer* observer : list) observer->changed(this);
    }
    // Comes after the use step, so the pool hears of the medium where that step has left it.
    if (pool && link && (!root || ranUseStep)) link->notify(*pool, *this, message);
    MListNode::onChangeDelivered(message);
}

void PMediaDescriptor::placementChanged() {
    // Deferred to the root's update pass, so that a gesture that removes and puts back users (a
    // move to another track) is judged once, on where the users are when it is over. A project
    // being read moves nothing.
    MRoot* root = getRoot();
    if (root && root->isQueueingChanges()) notifyChanged(1);
}

// Media count as equal by frame count, number of paths and the paths themselves; names and
// additional attributes play no part.
bool PMediaDescriptor::isEqual(const CmObject* other) const {
    if (other == this) return true;
    if (!other || !other->isTypeOf("PMediaDescriptor")) return false;
    const auto* descriptor = static_cast<const PMediaDescriptor*>(other);
    const int32 count = getPathCount();
    if (getFrameCount() != descriptor->getFrameCount() || count != descriptor->getPathCount()) return false;
    for (int32 i = 0; i < count; ++i) {
        FNPath* mine = getPath(i);
        FNPath* theirs = descriptor->getPath(i);
        // Paths are compared only where both sides have one. Where either is null, that index
        // makes no difference.
        if (mine && theirs && !mine->isEqual(theirs)) return false;
    }
    return true;
}

void PMediaDescriptor::markArchived(bool storing) {
    const int32 word = CopyModeFlags::restoreMode;
    // During a copy kArchived is not set in either direction. The kFileRestoreB mode holds it back
    // only when storing, so a medium read in that mode is still marked.
    const int32 skip = storing ? (CopyModeFlags::kCopy | CopyModeFlags::kFileRestoreB) : CopyModeFlags::kCopy;
    if (!(word & skip)) stateFlags |= kArchived;
}

bool PMediaDescriptor::storeAttributes(FAttributes& attributes) {
    if (!MListNode::storeAttributes(attributes)) return false;
    markArchived(true);
    // False, because the medium keeps its own reference to the path, unlike setReference, which
    // gives one away.
    if (path) attributes.setObject(kPathKey, path, false);
    // History number 0 and origin time 0.0 are left out. The reader sets both to zero before it
    // looks for the keys, so a missing key gives the same value.
    if (historyNumber > 0) attributes.setInt(kHistoryNumberKey, historyNumber);
    if (originTime != 0.0) attributes.setFloat(kOriginTimeKey, originTime);
    if (!assetOID.isEmpty()) attributes.setString(kAssetKey, assetOID.text16());
    attributes.storeObject(FAttributes::kAdditionalAttributesKey, &getAdditional());
    return true;
}

bool PMediaDescriptor::restoreAttributes(FAttributes& attributes) {
    if (!MListNode::restoreAttributes(attributes)) return false;
    stateFlags = 0;
    // With no pool held, acceptsRoot lets the medium take any root again.
    pool = nullptr;
    originTime = 0.0;
    historyNumber = 0;
    if (FNPath* read = ModelReads::readTyped<FNPath>(attributes, kPathKey, "FNPath")) {
        // setPath makes its own copy, so the object read is released right after. The name it
        // builds still uses history number 0.
        setPath(read, 0);
        read->release();
    }
    int64 value = 0;
    // The flags word earlier files of this program kept.
    if (attributes.getInt(kEarlierFlagsKey, value)) stateFlags = int32(value) & kEarlierDescriptorFlags;
    // The earlier key is tried only when the present one is absent. Values are brought into the
    // int32 range: -3 becomes 0, and 5000000000 becomes 2147483647.
    if (attributes.getInt(kHistoryNumberKey, value) || attributes.getInt(kEarlierHistoryKey, value))
        historyNumber = int32(std::clamp<int64>(value, 0, INT32_MAX));
    double seconds = 0.0;
    // Infinity and not-a-number are ignored, leaving the 0.0 set above.
    if (attributes.getFloat(kOriginTimeKey, seconds) && std::isfinite(seconds)) originTime = seconds;
    String text;
    if (attributes.getString(kAssetKey, text)) assetOID = text;
    // A list of another class keeps the one held.
    if (FAttributes* list = ModelReads::readTyped<FAttributes>(
            attributes, FAttributes::kAdditionalAttributesKey, "FAttributes"))
        ModelReads::replaceCounted(additional, list);
    markArchived(false);
    refreshDisplayName(false);
    return true;
}

bool PMediaDescriptor::save(CmArchive& archive) {
    if (!MListNode::save(archive)) return false;
    FStream* stream = archive.getStream();
    if (!stream) return false;
    markArchived(true);
    if (!archive.writeObject(path)) return false;
    // These four fields have no names or lengths to find them by, so load must read them in the
    // same order and widths. The results of the single writes are not tested; checkStream at the
    // end reports a failed one.
    stream->writeStringRecord(assetOID);
    // Read back into a variable that is not used. It has to stay, or the history number after it
    // would be read from the wrong place.
    stream->writeInt16(0);
    stream->writeInt32(historyNumber);
    stream->writeDouble(originTime);
    if (!saveDescriptorEntries(additional, archive)) return false;
    return archive.checkStream() == 0;
}

bool PMediaDescriptor::isEarlierLayoutRecord(CmArchive& archive) const {
    // Both conditions are needed: the version alone does not tell the layouts apart, so the mode
    // set for the running restore decides for records below kCountedEntriesVersion.
    return archive.getClassVersion("PMediaDescriptor") < kCountedEntriesVersion &&
           (CopyModeFlags::restoreMode & CopyModeFlags::kEarlierLinuxLayout);
}

bool PMediaDescriptor::loadEarlierLayout(CmArchive& archive) {
    FStream* stream = archive.getStream();
    int32 flagsRead = 0, history = 0;
    double seconds = 0.0;
    String asset;
    // The order here is flags, origin time, history number, asset id, unlike the present layout.
    // Nothing is assigned until all four are read, so a record that ends early leaves the members
    // as load reset them.
    if (!stream->readInt32(flagsRead) || !stream->readDouble(seconds) || !stream->readInt32(history) ||
        !stream->readStringRecord(asset)) {
        archive.setError(CmArchive::kStreamError, "PMediaDescriptor");
        return false;
    }
    stateFlags = flagsRead & kEarlierDescriptorFlags;
    if (std::isfinite(seconds)) originTime = seconds;
    historyNumber = std::max(0, history);
    assetOID = asset;
    if (archive.getClassVersion("PMediaDescriptor") >= kCountedEntriesVersion) {
        FAttributes* list = loadDescriptorEntries(archive);
        if (!list) return false;
        ModelReads::replaceCounted(additional, list);
    } else if (FAttributes* list = ModelReads::readTyped<FAttributes>(archive, "FAttributes")) {
        // The additional attributes as one archived tree; a list of another class keeps the one
        // held.
        ModelReads::replaceCounted(additional, list);
    }
    return true;
}

bool PMediaDescriptor::load(CmArchive& archive) {
    if (!MListNode::load(archive)) return false;
    FStream* stream = archive.getStream();
    if (!stream) return false;
    stateFlags = 0;
    originTime = 0.0;
    historyNumber = 0;
    if (FNPath* read = ModelReads::readTyped<FNPath>(archive, "FNPath")) {
        setPath(read, 0);
        read->release();
    }
    // A null path can mean that none was stored or that reading failed. The status tells the two
    // apart, and only a failure stops the load.
    if (archive.getStatus() != 0) return false;
    const int32 version = archive.getClassVersion("PMediaDescriptor");
    if (isEarlierLayoutRecord(archive)) {
        if (!loadEarlierLayout(archive)) return false;
    } else {
        String asset;
        int16 unused = 0;
        int32 history = 0;
        double seconds = 0.0;
        if (!stream->readStringRecord(asset) || !stream->readInt16(unused) || !stream->readInt32(history) ||
            !stream->readDouble(seconds)) {
            archive.setError(CmArchive::kStreamError, "PMediaDescriptor");
            return false;
        }
        assetOID = asset;
        historyNumber = std::max(0, history);
        if (std::isfinite(seconds)) originTime = seconds;
        // A record of a lower version that is not in the earlier layout has no additional
        // attributes read here, and the list already held stays.
        if (version >= kCountedEntriesVersion) {
            FAttributes* list = loadDescriptorEntries(archive);
            // Null stands for failure alone; a count of zero gives an empty list, which replaces
            // the one held.
            if (!list) return false;
            ModelReads::replaceCounted(additional, list);
        }
    }
    markArchived(false);
    // Needed although setPath has built a name already: that was before the history number was
    // read. For "Take.wav" with number 2 it turns "Take" into "Take (3)".
    refreshDisplayName(false);
    return archive.checkStream() == 0 && archive.getStatus() == 0;
}
