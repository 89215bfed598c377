// `IMediaAttributes`, the interface through which every caller reads and writes the media
// attribute set of a medium (an audio file, a pool medium): named entries, each with a value and
// a flags word of the media layer.
//
// Values cross the interface as `FTaggedValue` records. Texts handed out are lent (valid until the
// entry changes); an object value comes back with a reference that the caller clears with the
// record. Results: 0 success, 1 not found (or a value that does not convert). Not locked: a set
// is used by one thread at a time.
#pragma once

#include "sequencer/base/objects/fobject.h"

struct FTaggedValue;

class IMediaAttributes : public FUnknown {
public:
    // {254502B4-EBEB-4C39-A9CA-4BE38E37338E}
    static constexpr TUID iid = makeTUID(0x254502B4, 0xEBEB4C39, 0xA9CA4BE3, 0x8E37338E);

    // Flag bits with a fixed meaning; every other bit belongs to the caller and is kept unchanged.
    enum Flags : int32 {
        // Belongs to one file only: neither stored nor copied by a plain copy.
        kTransient = 0x08,
        // The entry stays in the list with a cleared value and counts as absent.
        kDeleted = 0x20,
    };
    // The key of a musical file's root key, which the audio file handlers read from and write to
    // their files and an audio clip reads and sets.
    static constexpr const char8* kMusicalRootKey = "MusicalRootKey";

    // An entry with that ID exists and is not marked deleted.
    virtual bool hasAttribute(const char8* id) = 0;
    virtual int32 getAttribute(const char8* id, FTaggedValue& out) = 0;
    // An empty value (or a null object) removes the entry; always 0.
    virtual int32 setAttribute(const char8* id, const FTaggedValue& value, int32 flags) = 0;
    virtual int32 removeAttribute(const char8* id) = 0;
    // Entries in ID order, deleted markers included.
    virtual int32 countAttributes() = 0;
    // Null when the index is out of range.
    virtual const char8* getAttributeID(int32 index) = 0;
    // The ID of the entry at index and its flags word; with value, also its value, and null when
    // the value does not convert (deleted markers).
    virtual const char8* getAttributeAt(int32 index, int32& flags, FTaggedValue* value) = 0;
    // Deleted markers answer too.
    virtual int32 getAttributeFlags(const char8* id, int32& flags) = 0;
    virtual int32 setAttributeFlags(const char8* id, int32 flags) = 0;

protected:
    ~IMediaAttributes() = default;
};
