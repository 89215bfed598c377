// The record settings a project file carries ("RLRD"): the record's own binary form (first byte
// even) or its attribute tree in binary form (odd); the rest is the input.
//
// Properties: the folder list stays within its bound and holds folder paths only, and whatever
// was read is stored and restored with equal texts, switches and folders.
#include "sequencer/app/live/rlrecorddata.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

bool sameTexts(const String& a, const String& b) {
    return a.length() == b.length() && a.compare(b) == 0;
}

void check(RLRecordData& data) {
    if (data.countRecordFolders() > RLRecordData::kMaxRecordFolders)
        fuzz::fail("the folder list passed its bound");
    for (int32 i = 0; i < data.countRecordFolders(); ++i)
        if (!castToFNPath(data.getRecordFolders().at(i))) fuzz::fail("the folder list holds something else");
    auto* tree = new FAttributes;
    if (!data.storeAttributes(*tree)) fuzz::fail("a record could not be stored");
    auto* again = new RLRecordData;
    if (!again->restoreAttributes(*tree)) fuzz::fail("a stored record did not restore");
    if (!sameTexts(again->getProduction(), data.getProduction()) ||
        !sameTexts(again->getArtist(), data.getArtist()) ||
        !sameTexts(again->getEngineer(), data.getEngineer()) ||
        !sameTexts(again->getDirector(), data.getDirector()) ||
        again->getNamingFlags() != data.getNamingFlags() ||
        again->countRecordFolders() != data.countRecordFolders() ||
        !again->getActiveRecordFolder().isEqual(&data.getActiveRecordFolder()))
        fuzz::fail("a stored record restored other fields");
    again->release();
    tree->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FMemoryStream input;
    fuzz::fill(input, data + 1, size - 1);
    auto* record = new RLRecordData;
    if (data[0] & 1) {
        FAttributes* tree = fuzz::readAttributeTree(input);
        record->restoreAttributes(*tree);
        tree->release();
    } else {
        CmBinaryArchive reader(&input, false);
        record->load(reader);
    }
    check(*record);
    record->release();
    return 0;
}
