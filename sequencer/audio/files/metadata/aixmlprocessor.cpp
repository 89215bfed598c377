// The component itself: its registration, the interface calls and the entry points of the format
// handlers. Parsing and applying a document live in aixmlreading.cpp, building one in
// aixmlwriting.cpp.
#include "sequencer/audio/files/metadata/aixmlprocessor.h"

#include "sequencer/audio/files/metadata/aixmlattributes.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/streams/ipluxstream.h"
#include "sequencer/model/media/imediaattributes.h"
#include "sequencer/ui/window/core/hostmemoryallocator.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// The cast picks the IAIXmlProcessor base, so the pointer handed out is the FUnknown of that
// interface.
FUnknown* newProcessorInterface() {
    return static_cast<IAIXmlProcessor*>(new AIXmlProcessor);
}

// Known only by its class id: the component has no class name of its own.
MetaClass processorById(nullptr, &newProcessorInterface, &IAIXmlProcessor::iid, &CmObject::metaClass);

// The size bytes at the stream's position; false for a size beyond the document bound.
bool readPayload(IPluxStream* stream, int64 size, std::vector<uint8>& bytes) {
    // The size is checked before the buffer is made, so an oversized claim allocates nothing and
    // the int32 casts below cannot overflow.
    if (!stream || size < 0 || size > AIXmlProcessor::kMaxDocumentSize) return false;
    bytes.resize(static_cast<size_t>(size));
    int32 done = 0;
    // A read may deliver less than asked, so it repeats until the size is reached, a read fails or
    // nothing more comes. With a size of 1000 and a stream that ends after 600, bytes ends up with
    // 600 and the result is still true.
    while (done < size) {
        int32 count = 0;
        if (stream->read(bytes.data() + done, static_cast<int32>(size) - done, &count) != kResultOk ||
            count <= 0)
            break;
        done += count;
    }
    // A short chunk gives what is there.
    bytes.resize(static_cast<size_t>(done));
    return true;
}

// Lends target to a component for one call, putting back what it had.
class TargetScope {
public:
    // Takes no reference on target, so the lent set must outlive the scope.
    TargetScope(IMediaAttributes*& slot, IMediaAttributes* target) : slot(slot), previous(slot) {
        slot = target;
    }
    // Restoring matters for ownership: the component's destructor releases whatever target points
    // to when holdsTarget is set, and that must be the set it was constructed with.
    ~TargetScope() { slot = previous; }
    TargetScope(const TargetScope&) = delete;
    TargetScope& operator=(const TargetScope&) = delete;

private:
    IMediaAttributes*& slot;
    IMediaAttributes* previous;
};

} // namespace

AIXmlProcessor::AIXmlProcessor(IMediaAttributes* target) : target(target), holdsTarget(target != nullptr) {
    if (target) target->addRef();
}

AIXmlProcessor::~AIXmlProcessor() {
    if (holdsTarget && target) target->release();
}

// The reference added here belongs to the caller; ids other than the interface's own go to the
// base class.
tresult AIXmlProcessor::queryInterface(const TUID& id, void** obj) {
    if (id == IAIXmlProcessor::iid) {
        addRef();
        *obj = static_cast<IAIXmlProcessor*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}

// A refused document and one without a tree both come back as null, so the refused flag is not
// needed to tell them apart here.
bool AIXmlProcessor::readBytes(const void* data, int32 length) {
    if (!target || length > kMaxDocumentSize) return false;
    bool refused = false;
    AIXmlAttributes* root = parseDocument(data, length, refused);
    if (!root) return false;
    const bool applied = applyDocument(*root);
    root->release();
    return applied;
}

// An oversized, refused or absent document is not an error here: the tree then starts empty. Null
// comes back only without a target or when allocation, updateDocument or serialise fails.
FMemoryStream* AIXmlProcessor::buildFromBytes(const void* data, int32 length) {
    if (!target) return nullptr;
    AIXmlAttributes* tree = nullptr;
    if (data && length > 0 && length <= kMaxDocumentSize) {
        bool refused = false;
        tree = parseDocument(data, length, refused);
    }
    // Without a usable present document the file gets a new one.
    if (!tree) tree = new (std::nothrow) AIXmlAttributes;
    if (!tree) return nullptr;
    FMemoryStream* document = updateDocument(*tree) ? serialise(*tree) : nullptr;
    tree->release();
    return document;
}

tresult AIXmlProcessor::readIXml(const void* data, int32 length, IMediaAttributes* attributes) {
    if (!data || length <= 0) return kInvalidArgument;
    // The lent set replaces even a target given at construction, so null attributes make readBytes
    // return false and the result is kResultFalse.
    TargetScope scope(target, attributes);
    return readBytes(data, length) ? kResultOk : kResultFalse;
}

tresult AIXmlProcessor::writeIXml(void** data, int32* length, IMediaAttributes* attributes) {
    if (!data || !length) return kInvalidArgument;
    if (!attributes) return kResultFalse;
    TargetScope scope(target, attributes);
    // A null block or a length of 0 or less counts as no present document.
    const void* present = *data && *length > 0 ? *data : nullptr;
    FMemoryStream* document = buildFromBytes(present, present ? *length : 0);
    if (!document) return kResultFalse;
    const int64 size = document->getSize();
    // The length goes back as an int32, so a larger document is not allocated and ends in
    // kOutOfMemory. The caller's data and length are assigned only after the copy, so a failure
    // leaves both unchanged.
    void* block =
        size <= 0x7FFFFFFF ? HostMemoryAllocator::instance().allocate(static_cast<uint32>(size)) : nullptr;
    if (!block) {
        document->release();
        return kOutOfMemory;
    }
    std::memcpy(block, document->getData(), static_cast<size_t>(size));
    document->release();
    *data = block;
    *length = static_cast<int32>(size);
    return kResultOk;
}

// An empty payload gives false, as does one whose first read fails.
bool AIXmlProcessor::readChunk(IPluxStream* payload, int64 size) {
    std::vector<uint8> bytes;
    if (!target || !readPayload(payload, size, bytes)) return false;
    return !bytes.empty() && readBytes(bytes.data(), static_cast<int32>(bytes.size()));
}

FMemoryStream* AIXmlProcessor::buildDocument(IPluxStream* payload, int64 size) {
    if (!target) return nullptr;
    std::vector<uint8> bytes;
    // A size out of bounds leaves no bytes, which makes buildFromBytes start a new document; a
    // payload cut short is still parsed for what it holds.
    if (payload && !readPayload(payload, size, bytes)) bytes.clear();
    return buildFromBytes(bytes.empty() ? nullptr : bytes.data(), static_cast<int32>(bytes.size()));
}
