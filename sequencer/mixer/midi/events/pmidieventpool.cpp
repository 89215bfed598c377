// The size of the family's pool blocks, taken from every class of the family, so that a new
// class added to it only needs to be named here.
#include "sequencer/mixer/midi/events/pmidievent.h"
#include "sequencer/mixer/midi/events/pscoreevents.h"
#include "sequencer/mixer/midi/events/psysexevent.h"

#include <algorithm>

namespace {

constexpr std::size_t kLargestEvent =
    std::max({sizeof(PMidiEvent), sizeof(PLyric), sizeof(PDirection), sizeof(PDynamic), sizeof(PCrescendo),
              sizeof(PNoteChangeEvent), sizeof(PNoteTextEvent), sizeof(PMidiString), sizeof(PSysexEvent)});

// Blocks keep the heap's alignment, and every block can hold the pool's free-list link.
constexpr std::size_t kBlockSize = (kLargestEvent + 15) & ~std::size_t(15);

} // namespace

std::size_t PMidiEvent::getBlockSize() {
    return kBlockSize;
}
