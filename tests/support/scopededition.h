// Sets one edition value for the life of the object, over the store as it was: the product's
// table when the store held it (or an empty store), with the named entry taken from the given
// value; the store as it was afterwards.
#pragma once

#include "sequencer/win/edition/editionstore.h"

class ScopedEditionValue {
public:
    ScopedEditionValue(const char8* name, float value) : hadProductTable(holdsProductTable()) {
        EditionStore::clear();
        const EditionStore::Row row[] = {{name, value}};
        EditionStore::loadEditionTable(row, 1);
        if (hadProductTable)
            EditionStore::loadEditionTable(EditionStore::kProductTable, EditionStore::kProductTableCount);
    }
    ScopedEditionValue(const ScopedEditionValue&) = delete;
    ScopedEditionValue& operator=(const ScopedEditionValue&) = delete;
    ~ScopedEditionValue() {
        EditionStore::clear();
        if (hadProductTable)
            EditionStore::loadEditionTable(EditionStore::kProductTable, EditionStore::kProductTableCount);
    }

private:
    static bool holdsProductTable() {
        FTaggedValue value;
        return EditionStore::kProductTableCount > 0 &&
               EditionStore::getEditionValue(EditionStore::kProductTable[0].name, value) == 0;
    }
    bool hadProductTable;
};
