// `PMarkerAttributeDef`: one column of a project's marker attribute table: its type, its name and
// the id under which markers file their values for it.
//
// Predefined attributes keep their English name (translated only where a title is shown); user
// attributes keep the name they were made with. Every id the table makes begins "User:".
//
// Stored forms. Attribute form: "Type" (integer), "Name" and "IDString" (texts). Binary form
// (class version 0): int32 type, then the name and the id, each as an archived string.
//
// Owned by the table (or shared with the defaults' list); main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class PMarkerAttributeDef : public CmObject {
public:
    CMOBJECT_CLASS(PMarkerAttributeDef, CmObject)

    // The attribute types.
    enum Type : int32 { kInvalid = -1, kText = 0, kNumber = 1, kYesNo = 2 };

    // The prefix of every id the table makes.
    static constexpr const char8* kIDPrefix = "User:";
    // The keys of the attribute form.
    static constexpr const char8* kTypeKey = "Type";
    static constexpr const char8* kNameKey = "Name";
    static constexpr const char8* kIDStringKey = "IDString";
    // The default definition's name and id.
    static constexpr const char16* kDefaultName = u"New Attribute";
    static constexpr const char8* kInvalidIDString = "INVALID_ID_STRING";

    // Type text, "New Attribute", "INVALID_ID_STRING".
    PMarkerAttributeDef();
    // A user attribute: the id is "User:" and the number in decimal.
    PMarkerAttributeDef(const char16* name, int32 type, int32 userNumber);
    // A predefined attribute: the id is "User:" and the key (a key equal to "User:" stays as it is).
    PMarkerAttributeDef(const char16* name, int32 type, const char8* key);
    PMarkerAttributeDef(const PMarkerAttributeDef& other);
    PMarkerAttributeDef& operator=(const PMarkerAttributeDef&) = delete;

    CmObject* clone() const override { return new PMarkerAttributeDef(*this); }
    CMOBJECT_DECLARE_STORAGE_OPS

    int32 getType() const { return type; }
    void setType(int32 value) { type = value; }
    const String& getName() const { return name; }
    void setName(const char16* text) { name.assign(text ? text : u""); }
    const String& getIDString() const { return idString; }

    // Same type and exactly the same name (case counts).
    bool matches(const char16* otherName, int32 otherType) const;

private:
    int32 type = kText;
    String name;
    String idString;
};
