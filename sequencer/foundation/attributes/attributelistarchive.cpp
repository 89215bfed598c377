#include "sequencer/foundation/attributes/attributelistarchive.h"

#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/streams/fstream.h"

#include <new>

namespace {

bool isStored(const FAttributeValue* cell) {
    return !cell->hasMark(FAttributeValue::kPointer) && !cell->hasMark(FAttributeValue::kNotStored);
}

// The smallest archive form of a cell: its name record length, flag word and one value word.
constexpr int64 kSmallestCell = 4 + 2 + 4;

} // namespace

bool saveAttributeListToArchive(CmOrderedArray* list, CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    int32 total = list ? list->count() : 0;
    int32 stored = 0;
    for (int32 i = 0; i < total; ++i)
        if (isStored(static_cast<FAttributeValue*>(list->at(i)))) ++stored;
    if (!stream->writeInt32(stored)) {
        archive.setError(CmArchive::kStreamError, "FStringIDAttribute");
        return false;
    }
    for (int32 i = 0; i < total; ++i) {
        auto* cell = static_cast<FStringIDAttribute*>(list->at(i));
        if (!isStored(cell)) continue;
        if (!cell->save(archive)) return false;
    }
    return true;
}

bool loadAttributeListFromArchive(CmOrderedArray** member, CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream || !member) return false;
    int32 count = 0;
    if (!stream->readInt32(count)) {
        archive.setError(CmArchive::kStreamError, "FStringIDAttribute");
        return false;
    }
    if (count < 0) {
        archive.setError(CmArchive::kNegativeLength, "FStringIDAttribute");
        return false;
    }
    if (count == 0) return true;
    int64 remaining = stream->remainingBytes();
    if (remaining >= 0 && int64(count) > remaining / kSmallestCell) {
        archive.setError(CmArchive::kStreamError, "FStringIDAttribute");
        return false;
    }
    CmOrderedArray* list = getOrCreateAttributeList(member);
    if (!list) return false;
    list->removeAll();
    for (int32 i = 0; i < count; ++i) {
        auto* cell = new (std::nothrow) FStringIDAttribute();
        if (!cell) return false;
        int32 errorsBefore = archive.countErrors();
        if (!cell->load(archive)) {
            cell->release();
            // A cell that fails without recording why ran out of data.
            if (archive.countErrors() == errorsBefore)
                archive.setError(CmArchive::kStreamError, "FStringIDAttribute");
            int32 status = archive.getStatus();
            if (status == CmArchive::kStreamError || status == CmArchive::kNegativeLength) return false;
            // The record was walked over (an object of an unknown class, say): the entry is lost
            // alone, and the error must not fail the entries after it.
            archive.resetStatus();
            continue;
        }
        if (!list->add(cell)) {
            cell->release();
            return false;
        }
    }
    return true;
}
