// System-exclusive chunks from outside data, as projects and MIDI files store them. The first
// byte picks the form: 0 the chunk's own binary form (`PSysexChunk::load`), 1 an attribute tree
// in its binary form restored into a chunk (`PSysexChunk::restoreAttributes`), 2 a chunk object
// in binary archive form. Whatever was taken can hold no more bytes than the input brought, and
// both forms written again read back to the same bytes.
#include "sequencer/mixer/midi/events/psysexevent.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstring>

namespace {

bool sameBytes(const PSysexChunk& a, const PSysexChunk& b) {
    if (a.getLength() != b.getLength()) return false;
    return a.getLength() == 0 ||
           std::memcmp(a.getBuffer().getMemory(), b.getBuffer().getMemory(), size_t(a.getLength())) == 0;
}

void check(PSysexChunk& chunk, size_t inputSize) {
    if (size_t(chunk.getLength()) > inputSize) fuzz::fail("a chunk holds more bytes than the input");
    if (chunk.isComplete() != (chunk.getLength() > 0 && chunk.getByte(chunk.getLength() - 1) == 0xF7))
        fuzz::fail("completeness does not follow the last byte");

    FMemoryStream saved;
    if (!fuzz::saveInto(saved, chunk)) fuzz::fail("a chunk that was read cannot be written");
    PSysexChunk loaded;
    {
        CmBinaryArchive reader(&saved, false);
        if (!loaded.load(reader)) fuzz::fail("the binary form written does not read back");
    }
    if (!sameBytes(chunk, loaded)) fuzz::fail("the binary form changed the bytes");

    FAttributes attributes;
    chunk.storeAttributes(attributes);
    PSysexChunk restored;
    if (!restored.restoreAttributes(attributes)) fuzz::fail("the attribute form written does not restore");
    if (!sameBytes(chunk, restored)) fuzz::fail("the attribute form changed the bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Choices choices(data, size);
    const uint8_t form = choices.byte() % 3;
    FMemoryStream input;
    fuzz::fill(input, data, size);
    if (form == 0) {
        PSysexChunk chunk;
        fuzz::loadFrom(input, chunk);
        check(chunk, size);
    } else if (form == 1) {
        FAttributes* tree = fuzz::readAttributeTree(input);
        PSysexChunk chunk;
        chunk.restoreAttributes(*tree);
        tree->release();
        check(chunk, size);
    } else {
        CmObject* object = fuzz::readObjectOf(input, "PSysexChunk");
        if (object && object->isTypeOf("PSysexChunk")) check(*static_cast<PSysexChunk*>(object), size);
        if (object) object->release();
    }
    return 0;
}
