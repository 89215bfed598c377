// `UITagListElement` ("taglist", kind 106): a named list of "item" elements in the skin's
// resources; `UIDescription::findTagList` makes a `UTagList` of it.
//
// `UTagList`: the in-memory form of a skin's "taglist" resource, one entry per "item" with the
// item's name, its title (16-bit) and its data, in the order they were added. Lookups by name are
// exact and answer the first match; a miss answers -1 or an entry whose three texts are empty.
//
// Reference counted (class name "UTagList", an `FObject` but not a `CmObject`): created with one
// reference, destroyed with its entries when the last is released.
//
// Main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/skin/uielement.h"

class UIAttributeList;
template <class T> class TArray;
class UStringListValue;

struct UTagListEntry {
    String name;  // 8-bit
    String title; // 16-bit
    String value; // 8-bit
};

class UTagList : public FObject {
public:
    FOBJECT_TYPE(UTagList, FObject)

    UTagList();
    UTagList(const UTagList&) = delete;
    UTagList& operator=(const UTagList&) = delete;
    ~UTagList() override;

    // Appends an entry with copies of the three texts; null texts give empty strings.
    void add(const char8* name, const char16* title, const char8* value);
    int32 count() const;
    // Null outside the list.
    const UTagListEntry* getEntry(int32 index) const;
    // The index of the first entry of exactly that name; -1 when there is none.
    int32 indexOf(const char8* name) const;
    // The first entry of exactly that name; the empty entry when there is none.
    const UTagListEntry& findEntry(const char8* name) const;

    // Replaces the value's strings by the entries' titles, in list order, with one change
    // notification at the end.
    void fillStringList(UStringListValue& value) const;

private:
    TArray<UTagListEntry*>* entries;
    UTagListEntry emptyEntry;
};

// "taglist" (kind 106).
class UITagListElement : public UIKindElement<UITagListElement, UIElement::kTagList, UIElement> {};
