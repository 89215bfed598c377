// Audio clip records in the layouts earlier files hold, for the clip's tests, its fuzz harness and
// its seeds. This program wrote its clips at class version 4 with the descriptor's part in a layout
// of its own (the path object, int32 flags, double origin time, int32 history number, the asset id
// string, then the additional attributes: at descriptor version 0 as one archived tree, at version 1
// as counted entries). Files of other platforms hold at version 4 the descriptor's older layout
// (the asset id string, an int16 0, the int32 history number, the double origin time, no
// entries). The clip's own part after the descriptor's is the same in all of them but for the
// empty edit history: this program wrote an int32 count, other platforms the history's own form.
// Unique file ids are not written.
#pragma once

#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/pclipaudio.h"
#include "tests/support/bytes.h"

#include <string>

enum class EarlierClipLayout {
    // This program's descriptor part with the attributes as one tree (descriptor version 0).
    kOwnTree,
    // This program's descriptor part with counted entries (descriptor version 1).
    kOwnCounted,
    // The descriptor's older layout without entries (descriptor version 0).
    kOlderWithoutEntries,
};

// A clip that saves itself as a "PAudioClip" record in one of the earlier layouts; the class
// versions in the bytes are set by earlierClipRecord.
class EarlierLayoutClip : public PAudioClip {
public:
    EarlierLayoutClip(PClipAudio* audio, EarlierClipLayout layout) : PAudioClip(audio), layout(layout) {}
    EarlierLayoutClip(FObject* source, EarlierClipLayout layout) : PAudioClip(source), layout(layout) {}
    const char8* getClassName() const override { return "PAudioClip"; }
    const MetaClass* getMetaClass() const override { return &PAudioClip::metaClass; }
    EarlierClipLayout getLayout() const { return layout; }

    bool save(CmArchive& archive) override {
        if (!MListNode::save(archive)) return false;
        FStream* stream = archive.getStream();
        if (!archive.writeObject(getPath())) return false;
        if (layout == EarlierClipLayout::kOlderWithoutEntries) {
            stream->writeStringRecord(getAssetOID());
            stream->writeInt16(0);
            stream->writeInt32(getHistoryNumber());
            stream->writeDouble(getOriginTime());
        } else {
            stream->writeInt32(getStateFlags());
            stream->writeDouble(getOriginTime());
            stream->writeInt32(getHistoryNumber());
            stream->writeStringRecord(getAssetOID());
            if (layout == EarlierClipLayout::kOwnTree) {
                if (!archive.writeObject(&getAdditional())) return false;
            } else if (!writeCountedEntries(archive)) {
                return false;
            }
        }
        if (!archive.writeObject(getAudio() ? castToCmObject(getAudio()->getSource()) : nullptr))
            return false;
        // The empty edit history: this program kept only its count, other platforms its own form
        // (the entry list's ownership and count).
        if (layout == EarlierClipLayout::kOlderWithoutEntries) stream->writeInt16(1);
        stream->writeInt32(0);
        if (!archive.writeObject(getOverviewPath())) return false;
        return archive.checkStream() == 0;
    }

private:
    static bool isStoredEntry(const FAttributeValue* entry) {
        return !entry->hasMark(FAttributeValue::kNotStored) && !entry->hasMark(FAttributeValue::kPointer);
    }

    bool writeCountedEntries(CmArchive& archive) {
        const FAttributes* list = findAdditional();
        const int32 total = list && list->getEntries() ? list->getEntries()->count() : 0;
        int32 stored = 0;
        for (int32 i = 0; i < total; ++i)
            if (isStoredEntry(list->entryAt(i))) ++stored;
        if (!archive.getStream()->writeInt32(stored)) return false;
        for (int32 i = 0; i < total; ++i)
            if (isStoredEntry(list->entryAt(i)) && !list->entryAt(i)->save(archive)) return false;
        return true;
    }

    EarlierClipLayout layout;
};

// The clip archived as a record of clip class version 4 in its layout.
inline std::string earlierClipRecord(EarlierLayoutClip& clip) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        writer.writeObject(&clip);
    }
    std::string bytes(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
    bytes = withRecordedClassVersion(bytes, "PAudioClip", PAudioClip::kLastEarlierLayoutVersion);
    return withRecordedClassVersion(bytes, "PMediaDescriptor",
                                    clip.getLayout() == EarlierClipLayout::kOwnCounted ? 1 : 0);
}
