// File filters: objects of class "UFileFilter" that read or write one file type, and the
// process-wide list in which the code that provides them registers them at start-up. The list is
// asked by file type; only entries that pass the type test "UFileFilter" count. The program itself
// registers no filter, so the lookups answer none until a component adds one.
//
// The list lives for the life of the process and releases its entries at exit. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class FFileType;

class UFileFilter : public CmObject {
public:
    FOBJECT_TYPE(UFileFilter, CmObject)

    // The file type the filter handles.
    virtual const FFileType& getFileType() const = 0;

    // Adds a reference and appends; null is ignored.
    static void registerFilter(CmObject* filter);
    // The first registered file filter whose file type matches fileType (not owned by the
    // caller), or null.
    static UFileFilter* findByFileType(const FFileType& fileType);
    static int32 countFilters();
};
