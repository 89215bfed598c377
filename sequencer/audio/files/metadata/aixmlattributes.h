// `AIXmlAttributes`: one container of an iXML document tree. It holds the children of one element
// as named entries kept sorted by name (case-sensitive byte order): the text of a leaf child, the
// container of a child that has children of its own, or a list of containers for the items that
// iXML repeats (tracks, sync points, typed attributes). A later entry with the same name replaces
// the earlier one.
//
// The iXML reader builds such trees from a chunk, the writer edits one and serialises it. A
// container owns everything below it. One thread at a time.
#pragma once

#include "sequencer/base/objects/fobject.h"

class CmArray;
class CmOrderedArray;
class FStringIDAttribute;

class AIXmlAttributes : public CmObject {
public:
    CMOBJECT_CLASS(AIXmlAttributes, CmObject)

    AIXmlAttributes() = default;
    // A deep copy.
    AIXmlAttributes(const AIXmlAttributes& other);
    AIXmlAttributes& operator=(const AIXmlAttributes&) = delete;
    ~AIXmlAttributes() override;

    CmObject* clone() const override { return new AIXmlAttributes(*this); }

    // Texts are copied; 8-bit texts are UTF-8 when they came from a document.
    bool setText(const char8* name, const char8* text);
    bool setText(const char8* name, const char16* text);
    // Takes over the caller's reference to child.
    bool setChild(const char8* name, AIXmlAttributes* child);
    // Appends to the list under name, made on first use; takes over the caller's reference.
    bool addToList(const char8* name, AIXmlAttributes* item);
    // An empty list under name (replacing what is there); null when it cannot be made.
    CmArray* setEmptyList(const char8* name);
    bool remove(const char8* name);

    // The entry's cell, null when there is none; the cell stays owned by this container.
    FStringIDAttribute* find(const char8* name) const;
    // The 8-bit text of a text entry, null for a missing entry or one of another kind.
    const char8* getText8(const char8* name) const;
    // The child container under name, null when missing or of another kind.
    AIXmlAttributes* getChild(const char8* name) const;
    // The list under name (of `AIXmlAttributes`), null when missing or of another kind.
    CmArray* getList(const char8* name) const;

    int32 count() const;
    bool isEmpty() const { return count() == 0; }
    // Entries in name order; null out of range.
    FStringIDAttribute* entryAt(int32 index) const;

    // What an entry holds.
    static AIXmlAttributes* childOf(const FStringIDAttribute* entry);
    static CmArray* listOf(const FStringIDAttribute* entry);

private:
    CmOrderedArray* entries = nullptr;
};
