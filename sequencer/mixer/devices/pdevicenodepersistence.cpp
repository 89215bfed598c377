// Device-node persistence: the attribute form, the binary archive form, presets and parameter
// snapshots.
//
// Every form reports failure through its result and applies what it could before the point of
// failure. Reads of stored data stop at their first failed read; counts read from outside never
// size an allocation (the class-id loop is driven by the entries the list really holds).
#include "sequencer/base/objects/cmuid.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/devices/pdevicesnapshot.h"
#include "sequencer/mixer/devices/ppresetchoicevalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/win/plat/eventloop.h"

#include <cstdint>

namespace {

// The version byte of the binary form this code writes.
constexpr uint8 kArchiveVersion = 2;
// The oldest binary form: one archived object follows the version byte.
constexpr uint8 kArchiveVersionObject = 1;
// The form without a version: the preset fields follow at once.
constexpr uint8 kArchiveVersionNone = 0;

bool inTagRange(int64 tag) {
    return tag >= 0 && tag <= INT32_MAX;
}

// Sets a value from another thread: the change must reach its observers through the update
// handler's deferred queue, never from this thread, so a value that broadcasts at once is made to
// defer for the set and put back as it was.
void setFromSnapshot(UValue& value, int32 plain, bool onMainThread) {
    const bool immediate = value.hasFlag(UValue::kNotifyImmediately);
    if (!onMainThread && immediate) value.setImmediateNotification(false);
    value.getPlug()->setValueWith(plain, false);
    if (!onMainThread && immediate) value.setImmediateNotification(true);
}

} // namespace

//------------------------------------------------------------------------------------------------
// Attribute form

bool PDeviceNode::storeAttributes(FAttributes& attributes) {
    bool ok = true;
    ok &= attributes.setString("DeviceNode Name", title->getString());
    ok &= attributes.setString("ClassName", className);
    ok &= FNode::storeAttributes(attributes);
    if (presetChoice) ok &= attributes.setInt("Selected Preset", presetChoice->getValue());
    ok &= attributes.setInt("NodeFlags", nodeFlags);
    const int32 count = classIds.count();
    ok &= attributes.setInt("NumberClassIDs", count);
    for (int32 i = 0; i < count; i++) {
        CmObject* entry = classIds.at(i);
        if (!entry || !entry->isTypeOf("CmUID", true)) {
            ok = false;
            break;
        }
        char8 text[33] = {};
        static_cast<CmUID*>(entry)->FUID::toString(text);
        String wide(text);
        if (!attributes.addToStringList("ClassIDs", wide.text16(), true)) {
            ok = false;
            break;
        }
    }
    return ok;
}

bool PDeviceNode::restoreAttributes(FAttributes& attributes) {
    int32 selected = 0;
    if (attributes.getInt("Selected Preset", selected)) {
        if (PPresetBank* bank = getPresetBank(false))
            setPresetChoice(PPresetChoiceValue::make(this, bank, selected));
    }

    String text;
    const bool titleFound =
        attributes.getString("DeviceNode Name", text) || attributes.getString("Name", text);
    if (titleFound) setTitle(text.text16());

    String storedClass;
    if (attributes.getString("ClassName", storedClass)) className.assign(storedClass);

    const bool nodeRestored = FNode::restoreAttributes(attributes);
    const char8* currentName = getName();
    if (!currentName || !currentName[0]) {
        String fromTitle(getTitle());
        fromTitle.toMultiByte();
        setName(fromTitle.text8());
    }

    int32 flags = 0;
    if (!attributes.getInt("NodeFlags", flags)) flags = 0;
    nodeFlags = flags;

    bool idsRead = true;
    int64 storedCount = 0;
    if (attributes.contains("NumberClassIDs")) {
        if (!attributes.getInt("NumberClassIDs", storedCount) || storedCount < 0) {
            // A count that is no number, or a negative one, names no list: the ids stay.
            idsRead = false;
        } else {
            classIds.removeAll();
            attributes.rewindList("ClassIDs");
            for (int64 i = 0; i < storedCount; i++) {
                String entry;
                if (!attributes.getNextFromStringList("ClassIDs", entry)) {
                    idsRead = false;
                    break;
                }
                entry.toMultiByte();
                auto* id = new CmUID;
                if (!id->fromString(entry.text8())) {
                    id->release();
                    idsRead = false;
                    break;
                }
                classIds.append(id);
                id->release(); // the list added its own reference
            }
            attributes.rewindList("ClassIDs");
        }
    }
    return nodeRestored && titleFound && idsRead;
}

//------------------------------------------------------------------------------------------------
// Binary form

bool PDeviceNode::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream || !title->getString().writeToArchive(archive)) {
        archive.checkStream();
        return false;
    }
    bool ok = stream->writeUChar8(kArchiveVersion);
    if (presetChoice)
        ok = ok && stream->writeUChar8(1) && stream->writeInt32(presetChoice->getValue());
    else
        ok = ok && stream->writeUChar8(0);
    return archive.checkStream() == 0 && ok;
}

namespace {

// What the binary form holds after the title.
struct ArchivedPreset {
    bool read = false;      // every field could be read
    bool hasPreset = false; // the form carries preset fields (all but the oldest)
    bool selected = false;  // a preset index follows
    int32 index = 0;
};

// Reads the fields after the title by the rules of every version; an object of the oldest form
// is read and dropped.
ArchivedPreset readPresetFields(CmArchive& archive, FStream& stream) {
    ArchivedPreset result;
    uint8 version = 0;
    if (!stream.readUChar8(version)) return result;
    if (version == kArchiveVersionObject) {
        // The object is dropped whatever it is: a null one, or one of a class no longer
        // registered (the archive reads past its data), leaves the reader in step as well. Only a
        // failed stream or a record whose length cannot be trusted does not.
        const int32 before = archive.getStatus();
        CmObject* dropped = archive.readObject(nullptr);
        if (dropped) dropped->release();
        const int32 status = archive.checkStream();
        if (status == CmArchive::kStreamError || status == CmArchive::kNegativeLength) return result;
        // The object was meant to be dropped, so its own error is dealt with here: whoever holds
        // this record and checks the archive afterwards must not fail on it. An error met before
        // this record stays.
        if (before == 0 && (status == CmArchive::kUnknownClass || status == CmArchive::kObjectError))
            archive.resetStatus();
        result.read = true;
        return result;
    }
    if (version == kArchiveVersionNone) {
        // Without a version the preset flag follows at once: only 0 or 1 can stand there.
        const int64 at = stream.tell();
        uint8 next = 0;
        if (!stream.readUChar8(next)) return result;
        if (stream.seek(at, FStreamer::kSeekSet) != at) return result;
        if (next != 0 && next != 1) return result;
    }
    result.hasPreset = true;
    uint8 flag = 0;
    if (!stream.readUChar8(flag)) return result;
    if (flag != 0) {
        if (!stream.readInt32(result.index)) return result;
        result.selected = true;
    }
    result.read = true;
    return result;
}

} // namespace

bool PDeviceNode::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    String loaded;
    if (!stream || !loaded.readFromArchive(archive)) {
        archive.checkStream();
        return false;
    }
    setTitle(loaded.text16());
    const ArchivedPreset fields = readPresetFields(archive, *stream);
    if (!fields.read) {
        archive.checkStream();
        return false;
    }
    // The oldest form ends after its object, which was read past even when it could not be made.
    if (!fields.hasPreset) return true;
    if (!fields.selected) {
        setPresetChoice(nullptr);
        return archive.checkStream() == 0;
    }
    // The index was read in any case, so that what follows in the stream stays in step.
    PPresetBank* bank = getPresetBank(false);
    if (!bank) {
        archive.checkStream();
        return false;
    }
    setPresetChoice(PPresetChoiceValue::make(this, bank, fields.index));
    return archive.checkStream() == 0;
}

bool PDeviceNode::skip(CmArchive& archive) {
    return skipRecord(archive);
}

bool PDeviceNode::skipRecord(CmArchive& archive) {
    FStream* stream = archive.getStream();
    String ignored;
    if (!stream || !ignored.readFromArchive(archive)) return false;
    return readPresetFields(archive, *stream).read;
}

bool PDeviceNode::skipRecordFields(CmArchive& archive) {
    FStream* stream = archive.getStream();
    return stream && readPresetFields(archive, *stream).read;
}

//------------------------------------------------------------------------------------------------
// Presets

PPresetChoiceValue* PDeviceNode::getPresetChoiceValue() {
    if (presetChoice) return PPresetChoiceValue::cast(presetChoice);
    PPresetBank* bank = getPresetBank(false);
    if (!bank) return nullptr;
    PPresetChoiceValue* value = PPresetChoiceValue::make(this, bank, bank->getCurrentIndex(this));
    setPresetChoice(value);
    return value;
}

void PDeviceNode::applySelectedPreset() {
    PPresetChoiceValue* value = PPresetChoiceValue::cast(presetChoice);
    if (!value) return;
    // The bank of the tree that holds the chosen flat index recalls its preset into this node.
    int32 local = -1;
    if (PPresetBank* holder = value->locateCurrent(local)) holder->recallPreset(local, this);
}

//------------------------------------------------------------------------------------------------
// Snapshots

bool PDeviceNode::storeSnapshot(FAttributes* attributes, PDeviceSnapshotFilter* filter, int32 flags) {
    if (!attributes) return false;
    bool ok = true;
    int32 stored = 0;

    bool storeAll = true;
    if (filter) {
        if (!filter->includeNode(this, flags)) {
            storeAll = false;
        } else if (filter->countParameterStates(this) > 0) {
            storeAll = false;
            CmArray states;
            states.setOwnership(CmContainer::kOwning);
            filter->collectParameterStates(states, this);
            for (int32 i = 0; i < states.count(); i++) {
                CmObject* entry = states.at(i);
                if (!entry || !entry->isTypeOf("ParameterTagState", true)) continue;
                auto* state = static_cast<ParameterTagState*>(entry);
                float normalized = 0.f;
                if (state->hasValue)
                    normalized = state->value;
                else if (UValue* value = getParameterValue(state->tag))
                    normalized = PDeviceSnapshot::normalizedOf(*value);
                ok &= attributes->addToIntList("Parameter Tags", state->tag);
                ok &= attributes->addToFloatList("Parameter Values", normalized);
                stored++;
            }
        }
    }
    if (storeAll) {
        const int32 count = countParameters();
        for (int32 i = 0; i < count; i++) {
            const int32 tag = static_cast<int32>(getParameterInfo(kParamTagAt, i, nullptr));
            if (tag < 0) return false;
            UValue* value = getParameterValue(tag);
            if (!value) continue;
            ok &= attributes->addToIntList("Parameter Tags", tag);
            ok &= attributes->addToFloatList("Parameter Values", PDeviceSnapshot::normalizedOf(*value));
            stored++;
        }
    }

    const int32 children = countChildren();
    for (int32 i = 0; i < children; i++) {
        FNode* child = childAt(i);
        if (!child) return false;
        PDeviceNode* node = cast(child);
        if (!node) continue; // a plain tree node has no parameters to keep
        auto* sub = new FAttributes;
        ok &= sub->setString("SubNodeName", String(node->getName()));
        ok &= sub->setInt("SubNodeIndex", i);
        ok &= sub->setString("SubNodeClass", node->className);
        if (node->storeSnapshot(sub, filter, flags)) {
            if (!attributes->addToSubList("SubSnapshots", sub)) {
                sub->release();
                return false;
            }
        } else {
            sub->release();
        }
    }
    return children > 0 ? ok : (ok && stored > 0);
}

bool PDeviceNode::applySnapshot(FAttributes* attributes) {
    if (!attributes) return false;
    const bool onMainThread = plat::isMainThread();

    attributes->rewindList("Parameter Tags");
    attributes->rewindList("Parameter Values");
    for (;;) {
        int64 tag = 0;
        double stored = 0;
        if (!attributes->getNextFromIntList("Parameter Tags", tag)) break;
        if (!attributes->getNextFromFloatList("Parameter Values", stored)) break;
        const float normalized = static_cast<float>(stored);
        // Negated so that NaN fails as well.
        if (!inTagRange(tag) || !(normalized >= 0.f && normalized <= 1.f)) {
            attributes->rewindList("Parameter Tags");
            attributes->rewindList("Parameter Values");
            return false;
        }
        UValue* value = getParameterValue(static_cast<int32>(tag));
        if (!value) {
            attributes->rewindList("Parameter Tags");
            attributes->rewindList("Parameter Values");
            return false;
        }
        setFromSnapshot(*value, PDeviceSnapshot::denormalize(value->getMin(), value->getMax(), normalized),
                        onMainThread);
    }
    attributes->rewindList("Parameter Tags");
    attributes->rewindList("Parameter Values");

    bool ok = true;
    attributes->rewindList("SubSnapshots");
    while (FAttributes* sub = attributes->getNextFromSubList("SubSnapshots")) {
        String subName;
        String subClass;
        int64 subIndex = -1;
        if (!sub->getString("SubNodeName", subName) || !sub->getString("SubNodeClass", subClass) ||
            !sub->getInt("SubNodeIndex", subIndex)) {
            ok = false;
            sub->release();
            continue;
        }
        subName.toMultiByte();
        PDeviceNode* atIndex = nullptr;
        if (subIndex >= 0 && subIndex < countChildren())
            atIndex = cast(childAt(static_cast<int32>(subIndex)));
        PDeviceNode* byName = nullptr;
        for (int32 i = 0, n = countChildren(); i < n && !byName; i++) {
            PDeviceNode* child = cast(childAt(i));
            if (child && subName.compare(ConstString(child->getName())) == 0) byName = child;
        }
        auto sameClass = [&](PDeviceNode* node) { return node && node->className.compare(subClass) == 0; };
        PDeviceNode* target = nullptr;
        if (atIndex && subName.compare(ConstString(atIndex->getName())) == 0 && sameClass(atIndex))
            target = atIndex;
        else if (sameClass(byName))
            target = byName;
        else if (sameClass(atIndex))
            target = atIndex;
        if (!target || !target->applySnapshot(sub)) ok = false;
        sub->release();
    }
    attributes->rewindList("SubSnapshots");
    return ok;
}
