// The items of the preset model: `FPresetItem`, the base of presets and preset lists, and
// `FPreset`, a named settings object.
//
// A preset is a name and a settings object (any registered persistent object, which the preset
// holds one reference to) with two flags: whether the user may rename, overwrite and remove it,
// and whether the user edited its name. Presets are stored as attribute sets and in binary
// archives; lists of them are `FPresetList` (fpresetlist.h). Reference counted, main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class FPresetList;

// The base of presets and lists: a name shown to the user. Not creatable by name; type tests of
// the derived classes name it.
class FPresetItem : public CmObject {
public:
    CMOBJECT_CLASS(FPresetItem, CmObject)

    FPresetItem() = default;
    explicit FPresetItem(const char16* name);
    FPresetItem(const FPresetItem& other) : CmObject(other), name(other.name) {}
    FPresetItem& operator=(const FPresetItem&) = delete;

    CmObject* clone() const override { return new FPresetItem(*this); }

    virtual const String& getName() const { return name; }
    virtual void setName(const char16* text);
    virtual bool isList() const { return false; }
    // The list itself for a list, else null.
    virtual FPresetList* asList() { return nullptr; }

protected:
    String name;
};

class FPreset : public FPresetItem {
public:
    CMOBJECT_CLASS(FPreset, FPresetItem)

    enum Flags : uint32 {
        kCanModify = 1u << 0, // a user preset: may be renamed, overwritten and removed
        kNameEdited = 1u << 1 // the user has edited the name
    };

    // The attribute keys.
    static constexpr const char8* kNameKey = "Name";
    static constexpr const char8* kObjectKey = "Object";
    static constexpr const char8* kNoModifyKey = "No Modify";
    static constexpr const char8* kUnrenamedKey = "Unrenamed";
    // The older class name that stored archives may use; it makes an `FPreset`.
    static constexpr const char8* kLegacyClassName = "PPreset";

    // Empty name, no object, flags 0.
    FPreset() = default;
    // Takes over the caller's reference to object (which may be null); a user preset.
    FPreset(CmObject* object, const char16* name);
    FPreset(const FPreset& other);
    FPreset& operator=(const FPreset&) = delete;
    ~FPreset() override;

    // Names in UTF-16 code-unit order (case-sensitive), so that "B" sorts before "a".
    int32 compare(const CmObject* other) const override;
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new FPreset(*this); }

    // Only for a user preset: sets the name and marks it edited.
    void setName(const char16* text) override;

    // Borrowed; the preset keeps its reference.
    CmObject* getObject() const { return object; }
    // Takes over the caller's reference; the old object is released.
    void takeObject(CmObject* newObject);

    uint32 getFlags() const { return flags; }
    bool canModify() const { return (flags & kCanModify) != 0; }
    void setCanModify(bool state);
    bool isNameEdited() const { return (flags & kNameEdited) != 0; }
    void clearNameEdited() { flags &= ~kNameEdited; }

private:
    CmObject* object = nullptr;
    uint32 flags = 0;
};
