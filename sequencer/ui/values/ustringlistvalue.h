// The string-list values:
//
// `UStringListValue`, an integer value that selects one entry of a list of texts (option lists,
// list boxes). Its range follows the list: min 0 and max count - 1, both -1 (and the selection
// -1) while the list is empty. The selection is an index, not a reference to an entry. The list
// is also reachable through the interface part `IValueStringList`.
//
// `URecentStringListValue`, a string list that forms a most-recent-first history of at most
// maxRecent entries (never more than max(maxRecent, 1)): appending a text moves it to the front.
//
// Attributes hold "Value", "Min", "Max" and the string list "Strings" (and "Max Recent");
// archives hold the count and the entries' string records. Reference counted; main thread only.
#pragma once

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/ui/values/uintvalue.h"

class CmContainer;
class CmString;

class IValueStringList : public FUnknown {
public:
    // {D96D547F-A0C4-4C71-B629-32490B911ACD}
    static constexpr TUID iid = makeTUID(0xD96D547F, 0xA0C44C71, 0xB6293249, 0x0B911ACD);

    virtual void append(const char16* text) = 0;
    // Each text up to the first null pointer.
    virtual void appendAll(const char16** texts) = 0;
    // False for an index outside the list.
    virtual bool setString(int32 index, const char16* text) = 0;
    // Null for an index outside the list.
    virtual const char16* getString(int32 index) = 0;
    virtual void removeAll() = 0;
    virtual bool removeAt(int32 index) = 0;
    virtual int32 count() = 0;
    virtual bool contains(const char16* text) = 0;

protected:
    ~IValueStringList() = default;
};

class UStringListValue : public UIntDefValue {
public:
    CMOBJECT_CLASS(UStringListValue, UIntDefValue)

    // Each text up to the first null pointer is appended; null makes an empty list.
    explicit UStringListValue(const char16** texts = nullptr);
    UStringListValue(const UStringListValue& other);

    tresult queryInterface(const TUID& iid, void** obj) override;
    CmObject* clone() const override { return new UStringListValue(*this); }
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // A cut or forged archive answers false and leaves the value and its list as they were.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;

    // The text of the selected entry, empty when there is none.
    void toString(String& out) override;
    // Selects the first entry equal to the text (case-sensitive) as an edit; no match changes
    // nothing.
    void plugSetText(const char16* text) override;

    virtual void addSorted(const char16* text);
    // The selected entry stays selected.
    virtual void prependString(const char16* text);
    virtual bool insertString(int32 index, const char16* text);
    virtual void removeAll();
    virtual bool removeAt(int32 index);
    // The operations of `IValueStringList`.
    virtual void append(const char16* text);
    void appendAll(const char16** texts);
    bool setString(int32 index, const char16* text);
    const char16* getString(int32 index) const;
    int32 countStrings() const { return entries.count(); }
    bool contains(const char16* text) const { return indexOf(text) >= 0; }

    // The first entry equal to the text (case-sensitive), -1 when none.
    int32 indexOf(const char16* text) const;
    void selectByText(const char16* text);
    // Appends every entry to the container (clones when it owns its entries).
    void copyEntriesTo(CmContainer& container) const;

protected:
    // Appends an entry at the end and lets the range follow.
    void appendEntry(const char16* text);
    // min 0 and max count - 1, or both -1 for an empty list.
    void followList();

    CmLinkedList entries;

private:
    class StringListPart : public IValueStringList {
    public:
        explicit StringListPart(UStringListValue* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        void append(const char16* text) override { owner->append(text); }
        void appendAll(const char16** texts) override { owner->appendAll(texts); }
        bool setString(int32 index, const char16* text) override { return owner->setString(index, text); }
        const char16* getString(int32 index) override { return owner->getString(index); }
        void removeAll() override { owner->removeAll(); }
        bool removeAt(int32 index) override { return owner->removeAt(index); }
        int32 count() override { return owner->countStrings(); }
        bool contains(const char16* text) override { return owner->contains(text); }

    private:
        UStringListValue* owner;
    };

    StringListPart stringListPart{this};
};

class URecentStringListValue : public UStringListValue {
public:
    CMOBJECT_CLASS(URecentStringListValue, UStringListValue)

    explicit URecentStringListValue(int32 maxRecent = 5);
    URecentStringListValue(const URecentStringListValue& other) = default;

    CmObject* clone() const override { return new URecentStringListValue(*this); }
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // The text moves to (or enters at) the front; the oldest entries give way.
    void append(const char16* text) override;
    // Drops the oldest entries beyond n.
    virtual void setMaxRecent(int32 n);
    int32 getMaxRecent() const { return maxRecent; }

protected:
    int32 maxRecent;
};
