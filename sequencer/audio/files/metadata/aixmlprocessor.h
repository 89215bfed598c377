// `AIXmlProcessor`: reads and writes the "iXML" chunk of Wave, RF64, Broadcast Wave and Wave64
// files for one media attribute set. Reading maps the document's fields onto attributes (see
// aixmlfieldtable.h), turns the track list into "AudioChannelList" and applies the program's own
// section "TOLVANE", which carries every other attribute in typed form; it never overwrites a
// value the file already has. Writing starts from the file's present document, so that elements of
// other applications survive, sets or removes the mapped fields, replaces "TOLVANE" and
// serialises the tree (aixmlwriter.h).
//
// Other modules make the component by class id (the id of `IAIXmlProcessor`) and name the set
// with each call; the format handlers make one for a file's set and hand it the chunk's payload.
// Outside documents are bounded: at most kMaxDocumentSize bytes, kMaxDepth nested elements,
// kMaxEntries differently named children per element and kMaxElements elements in all; beyond
// that a document is refused whole. Typed attributes are applied kMaxListDepth lists deep at
// most, and never set the keys that decide how the samples are read.
//
// Reference counted; one thread at a time. Results are those of the component convention
// (0 success, 1 failure, kInvalidArgument, kOutOfMemory).
#pragma once

#include "sequencer/base/objects/fobject.h"

class AIXmlAttributes;
class FMemoryStream;
class IMediaAttributes;
class IPluxStream;

class IAIXmlProcessor : public FUnknown {
public:
    // {3D99ADC1-D38E-4C3B-9C1E-C0494A907D2F}, also the class id of the component.
    static constexpr TUID iid = makeTUID(0x3D99ADC1, 0xD38E4C3B, 0x9C1EC049, 0x4A907D2F);

    // Applies the document in data to attributes: 0, 1 when there is no set, the data hold no
    // element or the document is refused, kInvalidArgument for null data or a length <= 0.
    virtual tresult readIXml(const void* data, int32 length, IMediaAttributes* attributes) = 0;
    // The document for attributes, built on the present one in *data (*length bytes) when there is
    // one. On 0, *data is a new block of the program's `IMemoryAllocator` (the caller frees it
    // there) of *length bytes; the block that came in is neither changed nor freed. 1 without a
    // set, kInvalidArgument for null pointers, kOutOfMemory when the block cannot be had.
    virtual tresult writeIXml(void** data, int32* length, IMediaAttributes* attributes) = 0;

protected:
    ~IAIXmlProcessor() = default;
};

class AIXmlProcessor : public CmObject, public IAIXmlProcessor {
public:
    static constexpr int32 kMaxDocumentSize = 16 * 1024 * 1024;
    static constexpr int32 kMaxDepth = 64;
    static constexpr int32 kMaxEntries = 1024;
    static constexpr int32 kMaxElements = 1 << 18;
    static constexpr int32 kMaxListDepth = 8;

    // With a target, the component holds a reference on it.
    explicit AIXmlProcessor(IMediaAttributes* target = nullptr);
    AIXmlProcessor(const AIXmlProcessor&) = delete;
    AIXmlProcessor& operator=(const AIXmlProcessor&) = delete;
    ~AIXmlProcessor() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    tresult readIXml(const void* data, int32 length, IMediaAttributes* attributes) override;
    tresult writeIXml(void** data, int32* length, IMediaAttributes* attributes) override;

    IMediaAttributes* getTarget() const { return target; }

    // Reads the chunk payload of size bytes at the stream's position into the target; false
    // without a target, for a payload above kMaxDocumentSize and for a refused document.
    bool readChunk(IPluxStream* payload, int64 size);
    // The document for the target, built on the present payload of size bytes when payload is
    // given (a refused or oversized one is replaced whole); a new stream at its start with one
    // reference, or null without a target.
    FMemoryStream* buildDocument(IPluxStream* payload, int64 size);

    // The tree of a document: the children of "BWFXML" (of an extra bottom container for another
    // root element). A document that does not parse gives what came before the error; null with
    // refused set for a document beyond the bounds.
    static AIXmlAttributes* parseDocument(const void* data, int32 length, bool& refused);
    // Sets the target's attributes from a tree; false without a target.
    bool applyDocument(AIXmlAttributes& root);
    // The target's attributes written into tree (which the call edits).
    bool updateDocument(AIXmlAttributes& tree);
    // The serialised tree in a new stream at its start, with one reference; null on failure.
    static FMemoryStream* serialise(const AIXmlAttributes& tree);

private:
    bool readBytes(const void* data, int32 length);
    FMemoryStream* buildFromBytes(const void* data, int32 length);

    IMediaAttributes* target = nullptr;
    bool holdsTarget = false;
};
