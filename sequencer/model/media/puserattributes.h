// `PUserAttributes`, the user-defined attribute columns of a media pool, and `PUserAttribute`, one
// column: a title shown to the user, an ID unique within the list and a value type (0 number,
// 1 text, 2 check mark). A pool takes its list from the program defaults when it is made (group
// "MediaUserAttr", object "Attributes"), keeps it with the project and offers it to other modules,
// which address a column's values under the key "UserAttr%d" with the column's ID.
//
// Stored forms. `PUserAttribute`: attribute keys "Title", "ID", "Type"; binary form the title
// string, the int32 ID and the int32 type. `PUserAttributes`: one item of the sub-list
// "Attributes" per column (holding the keys above), then "LastID"; binary form the column array as
// a container, then the int32 last ID. Reading takes only `PUserAttribute` objects, never makes
// anything by a stored count, and stops at the first item that cannot be read (the columns read so
// far are kept). Both registered with class version 0. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class CmArray;

class PUserAttribute : public CmObject {
public:
    CMOBJECT_CLASS(PUserAttribute, CmObject)

    static constexpr const char8* kTitleKey = "Title";
    static constexpr const char8* kIDKey = "ID";
    static constexpr const char8* kTypeKey = "Type";

    enum ValueType : int32 { kNumber = 0, kText = 1, kCheckMark = 2 };

    PUserAttribute() = default;
    PUserAttribute(const char16* title, int32 id, int32 type);
    PUserAttribute(const PUserAttribute& other);
    PUserAttribute& operator=(const PUserAttribute&) = delete;

    const String& getTitle() const { return title; }
    void setTitle(const char16* text) { title.assign(text ? text : u""); }
    int32 getID() const { return id; }
    void setID(int32 newID) { id = newID; }
    int32 getType() const { return type; }
    void setType(int32 newType) { type = newType; }

    CmObject* clone() const override { return new PUserAttribute(*this); }
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    // False when "ID" or "Type" is missing.
    bool restoreAttributes(FAttributes& attributes) override;

private:
    String title;
    int32 id = 0;
    int32 type = kNumber;
};

class PUserAttributes : public CmObject {
public:
    CMOBJECT_CLASS(PUserAttributes, CmObject)

    static constexpr const char8* kAttributesKey = "Attributes";
    static constexpr const char8* kLastIDKey = "LastID";
    // Where the program defaults keep the list new pools start with.
    static constexpr const char8* kDefaultsGroup = "MediaUserAttr";
    static constexpr const char8* kDefaultsKey = "Attributes";
    // The key format of a column's values; filled with the column's ID.
    static constexpr const char8* kKeyFormat = "UserAttr%d";
    // Answer of getKey for an index outside the list.
    static constexpr int32 kInvalidArgument = int32(0x80070057);

    PUserAttributes();
    // Copies every column and the last ID.
    PUserAttributes(const PUserAttributes& other);
    PUserAttributes& operator=(const PUserAttributes&) = delete;
    ~PUserAttributes() override;

    // A clone of the list the program defaults hold (one reference), null when they hold none.
    static PUserAttributes* fromDefaults();

    int32 count() const;
    // Null outside the list. No reference.
    PUserAttribute* at(int32 index) const;
    // Null when no column has that ID. No reference.
    PUserAttribute* findByID(int32 id) const;
    // Null outside the list; lent.
    const char16* getTitle(int32 index) const;
    // Writes "UserAttr<ID>" of the column at index into out (size bytes, terminated): 0, or
    // kInvalidArgument for an index outside the list, a null buffer or one too small.
    int32 getKey(int32 index, char8* out, int32 size) const;
    // Appends a column with the next ID (last ID + 1, which becomes the last ID; above every
    // column's ID when a stored last ID lies below one); answers it, or 0 when no ID is left.
    int32 addAttribute(const char16* title, int32 type);
    // Removes the column at index; false outside the list. The last ID stays.
    bool removeAt(int32 index);
    int32 getLastID() const { return lastID; }

    CmObject* clone() const override { return new PUserAttributes(*this); }
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    // False at the first item that is not a column (the columns before it stay, "LastID" is then
    // not read).
    bool restoreAttributes(FAttributes& attributes) override;

private:
    CmArray* attributes = nullptr;
    int32 lastID = 0;
};
