#include "sequencer/model/media/ppool.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"

CMOBJECT_REGISTER(PPool, CmObject, 0)

bool PPool::collectDataNodes(TArray<MDataNode*>&) const {
    return false;
}

bool PPool::storeAttributes(FAttributes& attributes) {
    // An empty attribute set would leave no trace of the pool in some forms: the pool names its
    // media count.
    attributes.setInt("Count", 0);
    return true;
}

bool PPool::restoreAttributes(FAttributes&) {
    modified = false;
    return true;
}

// The binary form: an int32 count of media records (0: this form holds none). Records of later
// forms are left to the archive, which skips the rest of the object by its length.
bool PPool::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    int32 count = 0;
    if (!stream || !stream->readInt32(count)) {
        archive.checkStream();
        return false;
    }
    modified = false;
    return archive.checkStream() == 0 && count >= 0;
}

bool PPool::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(0)) {
        archive.checkStream();
        return false;
    }
    return archive.checkStream() == 0;
}
