// Speaker arrangements as projects and files store them: the binary form in an object archive
// (read with the archive's byte order) and the attribute form inside an attribute tree read from
// its binary form, each under an edition without surround, with surround, and with surround of at
// most six channels. What was read must respect the input's size and the edition's limits; it is
// then used (layout, names, masks, set operations, menus), stored and read back unchanged.
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/win/edition/editionstore.h"
#include "sequencer/win/edition/limitationreports.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/support/speakertypes.h"

#include <cstdlib>
#include <vector>

namespace {

void useEdition(uint8_t choice) {
    EditionStore::clear();
    if (choice == 0) return; // every switch off, as in the product
    const EditionRow table[] = {{"SURROUND", 1}, {"SURROUND_6CH_MAX", choice == 2 ? 1.0f : 0.0f}};
    EditionStore::loadEditionTable(table, 2);
}

void use(ASpeakerArrangement& arrangement) {
    arrangement.getType();
    arrangement.getName();
    for (int32 i = 0; i < arrangement.getSpeakerCount(); ++i) {
        const ASpeakerProperty* speaker = arrangement.getSpeakerAt(i);
        String text;
        speaker->getName(text);
        speaker->getShortName(text, 1);
        speaker->getKey();
        speaker->getAzimuth(arrangement.getType());
        speaker->getElevation();
    }
    ASpeakerArrangement other;
    other.setPlugSpeakerMask(arrangement.getPlugSpeakerMask());
    other.setFromChannelMask(arrangement.getChannelMask());
    ASpeakerArrangement result;
    arrangement.getUnion(other, result);
    arrangement.getIntersection(result, other);
    arrangement.getDifference(other, result);
    auto* menu = new UMenu(u"Layouts");
    ASpeakerArrangement::buildMenu(*menu, &arrangement, -1, -1);
    menu->release();
    ASpeakerArrangement copy(arrangement);
    copy.renumberDuplicateSpeakers();
    copy.sortSpeakers();
    copy.getNextSpeakerType();
}

// binarySize: the input's size when it was the binary form, in which each speaker takes four
// bytes; 0 for an attribute tree.
void checkAndRoundTrip(ASpeakerArrangement& arrangement, size_t binarySize, uint8_t edition) {
    const int32 count = arrangement.getSpeakerCount();
    if (binarySize && size_t(count) * 4 > binarySize) std::abort();
    // The editions allow at most two or six speakers.
    if ((edition == 0 && count > 2) || (edition == 2 && count > 6)) std::abort();
    use(arrangement);

    FMemoryStream copy;
    {
        CmBinaryArchive writer(&copy, true);
        if (!arrangement.save(writer)) std::abort();
    }
    copy.rewind();
    ASpeakerArrangement back;
    {
        CmBinaryArchive reader(&copy, false);
        if (!back.load(reader) || speakerTypesOf(back) != speakerTypesOf(arrangement)) std::abort();
    }
    auto* attributes = new FAttributes;
    arrangement.storeAttributes(*attributes);
    ASpeakerArrangement restored;
    if (!restored.restoreAttributes(*attributes) || speakerTypesOf(restored) != speakerTypesOf(arrangement))
        std::abort();
    attributes->release();
}

} // namespace

// The first byte chooses: bit 0 the form (binary arrangement, attribute tree), bit 1 the byte
// order of the binary form, bits 2 and 3 the edition (0 no surround, 1 surround, 2 at most six).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t choice = data[0];
    ++data;
    --size;
    const uint8_t edition = (choice >> 2) % 3;
    useEdition(edition);
    LimitationReports::clear();
    LimitationReports::setCollecting(true);

    FMemoryStream input;
    input.setByteOrder((choice & 2) ? 1 : 0);
    fuzz::fill(input, data, size);
    ASpeakerArrangement arrangement;
    bool ok = false;
    {
        CmBinaryArchive reader(&input, false);
        if (choice & 1) {
            auto* tree = new FAttributes;
            if (tree->load(reader)) ok = arrangement.restoreAttributes(*tree);
            tree->release();
        } else {
            ok = arrangement.load(reader);
        }
    }
    // A failed read still leaves an arrangement within the limits; a good one also round-trips.
    if (ok)
        checkAndRoundTrip(arrangement, (choice & 1) ? 0 : size, edition);
    else if ((edition == 0 && arrangement.getSpeakerCount() > 2) ||
             (edition == 2 && arrangement.getSpeakerCount() > 6))
        std::abort();

    LimitationReports::clear();
    EditionStore::clear();
    return 0;
}
