#include "sequencer/model/media/pmediadescriptor.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/project/mtypedreads.h"

#include <cmath>

CMOBJECT_REGISTER_ABSTRACT(PMediaDescriptor, MListNode, PMediaDescriptor::kClassVersion)

namespace {

constexpr const char8* kPathKey = "Path";
constexpr const char8* kDescriptorFlagsKey = "Flags";
constexpr const char8* kOriginKey = "Origin Time";
constexpr const char8* kHistoryKey = "History";
constexpr const char8* kAssetKey = "AssetOID";

// The flags kept in stored forms: the online state is found anew.
constexpr int32 kStoredFlags = ~(PMediaDescriptor::kOnlineChecked | PMediaDescriptor::kOnline);

FNPath* copyPath(const FNPath* path) {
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

// Reads the counted entries into a new list (one reference, null after a failure). Entries are
// read one by one, never reserved by the stored count; one that fails alone is dropped.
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
    if (remaining >= 0 && int64(count) > remaining / kSmallestDescriptorEntry) {
        archive.setError(CmArchive::kStreamError, "PMediaDescriptor");
        return nullptr;
    }
    auto* list = new FAttributes;
    for (int32 i = 0; i < count; ++i) {
        auto* entry = new FStringIDAttribute;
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
            archive.resetStatus();
            continue;
        }
        list->addEntry(entry);
    }
    return list;
}

} // namespace

PMediaDescriptor::PMediaDescriptor(const FNPath* path) : path(copyPath(path)) {
    if (this->path) setName(this->path->getName().text16());
}

PMediaDescriptor::PMediaDescriptor(const PMediaDescriptor& other)
    : MListNode(other), path(copyPath(other.path)), descriptorFlags(other.descriptorFlags),
      originTime(other.originTime), historyNumber(other.historyNumber), assetOID(other.assetOID),
      additional(other.additional ? new FAttributes(*other.additional) : nullptr) {}

PMediaDescriptor::~PMediaDescriptor() {
    if (path) path->release();
    if (additional) additional->release();
}

void PMediaDescriptor::setPath(const FNPath* newPath) {
    FNPath* copy = copyPath(newPath);
    if (path) path->release();
    path = copy;
    if (path) setName(path->getName().text16());
    setDescriptorFlag(kOnlineChecked, false);
}

void PMediaDescriptor::setAssetOID(const char16* text) {
    assetOID = String(text ? text : u"");
}

FAttributes& PMediaDescriptor::getAdditional() {
    if (!additional) additional = new FAttributes;
    return *additional;
}

bool PMediaDescriptor::checkFilesExist() {
    FNFileSystem* system = FNFileSystem::instance();
    return path && system && system->fileExists(path);
}

bool PMediaDescriptor::isOnline() {
    if (!path) return false;
    if (!(descriptorFlags & kOnlineChecked)) {
        setDescriptorFlag(kOnline, checkFilesExist());
        setDescriptorFlag(kOnlineChecked, true);
    }
    return (descriptorFlags & kOnline) != 0;
}

bool PMediaDescriptor::isEqual(const CmObject* other) const {
    if (other == this) return true;
    if (!other || !other->isTypeOf("PMediaDescriptor")) return false;
    const auto* descriptor = static_cast<const PMediaDescriptor*>(other);
    if (!path || !descriptor->path) return path == descriptor->path;
    return path->isEqual(descriptor->path);
}

bool PMediaDescriptor::storeAttributes(FAttributes& attributes) {
    if (!MListNode::storeAttributes(attributes)) return false;
    descriptorFlags |= kInProject;
    if (path) attributes.setObject(kPathKey, path, false);
    attributes.setInt(kDescriptorFlagsKey, descriptorFlags & kStoredFlags);
    if (originTime != 0.0) attributes.setFloat(kOriginKey, originTime);
    if (historyNumber != 0) attributes.setInt(kHistoryKey, historyNumber);
    if (!assetOID.isEmpty()) attributes.setString(kAssetKey, assetOID.text16());
    if (additional) attributes.setObject(FAttributes::kAdditionalAttributesKey, additional, false);
    return true;
}

bool PMediaDescriptor::restoreAttributes(FAttributes& attributes) {
    if (!MListNode::restoreAttributes(attributes)) return false;
    if (FNPath* read = ModelReads::readTyped<FNPath>(attributes, kPathKey, "FNPath")) {
        setPath(read);
        read->release();
    }
    int64 value = 0;
    if (attributes.getInt(kDescriptorFlagsKey, value)) descriptorFlags = int32(value) & kStoredFlags;
    descriptorFlags |= kInProject;
    double seconds = 0.0;
    if (attributes.getFloat(kOriginKey, seconds) && std::isfinite(seconds)) originTime = seconds;
    if (attributes.getInt(kHistoryKey, value)) historyNumber = int32(value);
    String text;
    if (attributes.getString(kAssetKey, text)) assetOID = text;
    // A list of another class keeps the one held.
    if (FAttributes* list = ModelReads::readTyped<FAttributes>(
            attributes, FAttributes::kAdditionalAttributesKey, "FAttributes"))
        ModelReads::replaceCounted(additional, list);
    return true;
}

bool PMediaDescriptor::save(CmArchive& archive) {
    if (!MListNode::save(archive)) return false;
    FStream* stream = archive.getStream();
    if (!stream) return false;
    descriptorFlags |= kInProject;
    if (!archive.writeObject(path)) return false;
    stream->writeInt32(descriptorFlags & kStoredFlags);
    stream->writeDouble(originTime);
    stream->writeInt32(historyNumber);
    stream->writeStringRecord(assetOID);
    if (!saveDescriptorEntries(additional, archive)) return false;
    return archive.checkStream() == 0;
}

bool PMediaDescriptor::load(CmArchive& archive) {
    if (!MListNode::load(archive)) return false;
    FStream* stream = archive.getStream();
    if (!stream) return false;
    if (FNPath* read = ModelReads::readTyped<FNPath>(archive, "FNPath")) {
        setPath(read);
        read->release();
    }
    if (archive.getStatus() != 0) return false;
    int32 flagsRead = 0, history = 0;
    double seconds = 0.0;
    String asset;
    if (!stream->readInt32(flagsRead) || !stream->readDouble(seconds) || !stream->readInt32(history) ||
        !stream->readStringRecord(asset)) {
        archive.setError(CmArchive::kStreamError, "PMediaDescriptor");
        return false;
    }
    descriptorFlags = (flagsRead & kStoredFlags) | kInProject;
    if (std::isfinite(seconds)) originTime = seconds;
    historyNumber = history;
    assetOID = asset;
    if (archive.getClassVersion("PMediaDescriptor") >= kCountedEntriesVersion) {
        FAttributes* list = loadDescriptorEntries(archive);
        if (!list) return false;
        ModelReads::replaceCounted(additional, list);
    } else if (FAttributes* list = ModelReads::readTyped<FAttributes>(archive, "FAttributes")) {
        // The earlier form: the list as one archived tree; a list of another class keeps the one
        // held.
        ModelReads::replaceCounted(additional, list);
    }
    return archive.checkStream() == 0 && archive.getStatus() == 0;
}
