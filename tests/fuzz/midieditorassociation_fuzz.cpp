// MIDI editor association records restored from stored attribute trees
// (`PMidiEditorAssociation::restoreAttributes`), as settings and projects keep them: the input
// is the tree in its binary form, as far as it reads.
//
// Properties: a restore always succeeds and links no node; what the record stores restores to
// the same path; the records made here leave the process-wide list when they go.
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/slots/pmidieditorassociation.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int32 before = PMidiEditorAssociation::countRecords();
    FMemoryStream input;
    fuzz::fill(input, data, size);
    FAttributes* tree = fuzz::readAttributeTree(input);
    auto* record = new PMidiEditorAssociation;
    if (!record->restoreAttributes(*tree)) fuzz::fail("a record's restore failed");
    tree->release();
    if (record->getNode()) fuzz::fail("a restored record is linked");

    auto* stored = new FAttributes;
    record->storeAttributes(*stored);
    auto* again = new PMidiEditorAssociation;
    again->restoreAttributes(*stored);
    if (again->getNodePath().compare(record->getNodePath()) != 0)
        fuzz::fail("a stored path restored differently");
    stored->release();
    again->release();
    record->release();
    if (PMidiEditorAssociation::countRecords() != before)
        fuzz::fail("a record stayed in the list after it went");
    return 0;
}
