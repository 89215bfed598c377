#include "sequencer/model/media/pmediadescriptor.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/project/mtypedreads.h"

#include <cmath>

CMOBJECT_REGISTER_ABSTRACT(PMediaDescriptor, MListNode, 0)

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
    if (!archive.writeObject(additional)) return false;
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
    // A list of another class keeps the one held.
    if (FAttributes* list = ModelReads::readTyped<FAttributes>(archive, "FAttributes"))
        ModelReads::replaceCounted(additional, list);
    return archive.checkStream() == 0 && archive.getStatus() == 0;
}
