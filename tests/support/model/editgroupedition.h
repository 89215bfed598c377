// Sets the edition's edit-group switch for the life of the object: the product's table with
// "EDIT_GROUPS" taken from the given value; the product's table alone afterwards.
#pragma once

#include "sequencer/win/edition/editionstore.h"

class EditGroupEdition {
public:
    explicit EditGroupEdition(float value) {
        EditionStore::clear();
        const EditionStore::Row row[] = {{EditionKey::kEditGroups, value}};
        EditionStore::loadEditionTable(row, 1);
        EditionStore::loadEditionTable(EditionStore::kProductTable, EditionStore::kProductTableCount);
    }
    EditGroupEdition(const EditGroupEdition&) = delete;
    EditGroupEdition& operator=(const EditGroupEdition&) = delete;
    ~EditGroupEdition() {
        EditionStore::clear();
        EditionStore::loadEditionTable(EditionStore::kProductTable, EditionStore::kProductTableCount);
    }
};
