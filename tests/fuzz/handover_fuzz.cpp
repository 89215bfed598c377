// What a second start of the program hands to the running one: its command line, whose
// document argument is taken apart, and that document posted as a global atom, which the frame
// reads back (at most 520 units) and deletes. The input is the command line in UTF-16 (two
// bytes a unit); the atom holds it too, as another process could make it.
#include "sequencer/win/events/framemessages.h"
#include "sequencer/win/plat/atomtable.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2) text.push_back(char16_t(data[i] | data[i + 1] << 8));
    const std::u16string document = framemessages::documentArgument(text);
    if (document.size() > text.size()) std::abort();
    const uint16 atom = plat::globalAddAtom(document.empty() ? std::u16string_view(text) : document);
    const std::u16string handed = framemessages::takeHandedOverDocument(atom);
    if (handed.size() > framemessages::kMaxHandOverUnits) std::abort();
    // The atom is gone once read: a second read gives nothing.
    if (atom != 0 && !framemessages::takeHandedOverDocument(atom).empty()) std::abort();
    return 0;
}
