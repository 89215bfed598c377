// Sets one edition value for the life of the object: the product's table with the named entry
// taken from the given value; the product's table alone afterwards.
#pragma once

#include "sequencer/win/edition/editionstore.h"

class ScopedEditionValue {
public:
    ScopedEditionValue(const char8* name, float value) {
        EditionStore::clear();
        const EditionStore::Row row[] = {{name, value}};
        EditionStore::loadEditionTable(row, 1);
        EditionStore::loadEditionTable(EditionStore::kProductTable, EditionStore::kProductTableCount);
    }
    ScopedEditionValue(const ScopedEditionValue&) = delete;
    ScopedEditionValue& operator=(const ScopedEditionValue&) = delete;
    ~ScopedEditionValue() {
        EditionStore::clear();
        EditionStore::loadEditionTable(EditionStore::kProductTable, EditionStore::kProductTableCount);
    }
};
