// `PMissingDeviceData`, the stored project state of a device that was not present (or not
// active) when the project's device record was read. The studio keeps one record per such
// device, writes it back into the record when the project is saved again, and applies it when a
// device of that name arrives (pstudio.h: storeDeviceStates, restoreDeviceStates,
// loadDeviceStates).
//
// A record holds either the device's section of the attribute form (shared with the record it
// came from) or its block of the older binary form (owned). The attribute form keeps a binary
// block as a section that holds one binary entry under `kBinaryStateKey`, the program's own
// key, so that a project saved again keeps the state whichever form it came from.
//
// Owned by the studio's missing-device list; main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/streams/fmemorystream.h"

class FAttributes;

class PMissingDeviceData : public CmObject {
public:
    FOBJECT_TYPE(PMissingDeviceData, CmObject)

    // The entry of a section that carries a device's binary state block.
    static constexpr const char8* kBinaryStateKey = "Binary Device State";

    explicit PMissingDeviceData(const ConstString& name);
    PMissingDeviceData(const PMissingDeviceData& other);
    PMissingDeviceData& operator=(const PMissingDeviceData&) = delete;
    ~PMissingDeviceData() override;

    CmObject* clone() const override { return new PMissingDeviceData(*this); }

    const String& getName() const { return name; }
    // Empty for records from the attribute form.
    FMemoryStream& getBinaryState() { return binaryState; }
    bool hasBinaryState() const { return binaryState.getSize() > 0; }
    // Null for records from the binary form; not retained.
    FAttributes* getAttributeState() const { return attributeState; }
    // Retains the section (null drops the held one).
    void setAttributeState(FAttributes* section);

    // The section the attribute form stores for this record: the attribute state with a
    // reference added, or a new section carrying the binary block; null when there is neither.
    FAttributes* makeSection() const;

    // True when the section is one that carries a binary block; the block is then copied into
    // out (rewound).
    static bool readBinarySection(FAttributes& section, FMemoryStream& out);

private:
    String name;
    FMemoryStream binaryState;
    FAttributes* attributeState = nullptr;
};
