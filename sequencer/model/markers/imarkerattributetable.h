// `IMarkerAttributeTable`: a project's marker attribute table as components that know only the
// project's model see it: the attributes by index with their ids, types, categories and titles,
// and the categories with their names and titles.
//
// Answered by `PMarkerAttributeSettings` (pmarkerattributesettings.h); the query adds a reference.
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IMarkerAttributeTable : public FUnknown {
public:
    // {2DC6F5FF-50F3-4343-95F8-182C4CAB74E6}
    static constexpr TUID iid = makeTUID(0x2DC6F5FF, 0x50F34343, 0x95F8182C, 0x4CAB74E6);

    // Every definition, predefined ones included.
    virtual int32 getCount() = 0;
    // Null outside the table.
    virtual const char8* getIDString(int32 index) = 0;
    // -1 outside the table.
    virtual int32 getCategory(int32 index) = 0;
    virtual int32 getType(int32 index) = 0;
    // User attributes give their name, predefined ones the translation of their English name;
    // null outside the table.
    virtual const char16* getTitle(int32 index) = 0;
    // 6, or 7 while at least one user attribute exists.
    virtual int32 getCategoryCount() = 0;
    // Translated title and English name of categories 0 to 6; null otherwise.
    virtual const char16* getCategoryTitle(int32 category) = 0;
    virtual const char16* getCategoryName(int32 category) = 0;

protected:
    ~IMarkerAttributeTable() = default;
};
