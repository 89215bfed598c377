// Helpers of the fuzz harnesses that read one object of a known class from the input: in its
// binary archive form, in its own saved form, or as an attribute tree in binary form, and write
// what was taken again to read it back.
#pragma once

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/support/versionedreader.h"

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Stops the run at once when a property a harness checks does not hold.
inline void require(bool condition) {
    if (!condition) __builtin_trap();
}

// The object of the named class (or of a class derived from it) the stream holds in binary
// archive form, or null; the caller releases it.
inline CmObject* readObjectOf(FMemoryStream& stream, const char* className) {
    CmBinaryArchive reader(&stream, false);
    return reader.readObject(className);
}

// The attribute tree the stream holds in its binary form, as far as it could be read; the caller
// releases it.
inline FAttributes* readAttributeTree(FMemoryStream& stream) {
    auto* tree = new FAttributes;
    CmBinaryArchive reader(&stream, false);
    tree->load(reader);
    return tree;
}

// Writes the object with the binary archive's writer and reads it back as the named class;
// `check` is given what came back, as a T.
template <class T, class Check> void writeAndReadBack(CmObject* object, const char* className, Check check) {
    FMemoryStream saved;
    bool written = false;
    {
        CmBinaryArchive writer(&saved, true);
        written = writer.writeObject(object);
    }
    if (!written) return;
    saved.rewind();
    CmBinaryArchive reader(&saved, false);
    if (CmObject* again = reader.readObject(className)) {
        check(*static_cast<T*>(again));
        again->release();
    }
}

// Runs the input through both outside forms of one class: as an object in binary archive form,
// given to `taken` when it is of the class, and as an attribute tree in binary form restored into
// a fresh object from `make`, given to `restored`.
template <class T, class Make, class Taken, class Restored>
void readBothForms(const uint8_t* data, size_t size, const char* className, Make make, Taken taken,
                   Restored restored) {
    {
        FMemoryStream input;
        fill(input, data, size);
        CmObject* object = readObjectOf(input, className);
        if (object && object->isTypeOf(className)) taken(*static_cast<T*>(object));
        if (object) object->release();
    }
    {
        FMemoryStream input;
        fill(input, data, size);
        FAttributes* tree = readAttributeTree(input);
        T* object = make();
        object->restoreAttributes(*tree);
        tree->release();
        restored(*object);
        object->release();
    }
}

// The stored form a harness read an object from.
enum class StoredForm { kOwnForm, kArchivedObject, kAttributeTree };

// Reads one T from the input in the form `form` chooses: 0 its own saved form (its `load`) through
// a reader that reports classVersion, 1 an object of the binary archive, anything else an
// attribute tree in binary form restored into a fresh T. `use` is given the object, its form and
// whether its load or restore succeeded; an archived object only when it is a className.
template <class T, class Use>
void readOneForm(FMemoryStream& input, int32 form, int32 classVersion, const char* className, Use use) {
    switch (form) {
    case 0: {
        auto* object = new T;
        bool read = false;
        {
            VersionedReader archive(&input, classVersion);
            read = object->load(archive);
        }
        use(*object, StoredForm::kOwnForm, read);
        object->release();
        break;
    }
    case 1: {
        CmObject* object = readObjectOf(input, className);
        if (object && object->isTypeOf(className))
            use(*static_cast<T*>(object), StoredForm::kArchivedObject, true);
        if (object) object->release();
        break;
    }
    default: {
        FAttributes* tree = readAttributeTree(input);
        auto* object = new T;
        const bool restored = object->restoreAttributes(*tree);
        use(*object, StoredForm::kAttributeTree, restored);
        object->release();
        tree->release();
        break;
    }
    }
}

// Loads the object's own saved form (its `load`) from the stream.
inline void loadFrom(FMemoryStream& stream, CmObject& object) {
    CmBinaryArchive reader(&stream, false);
    object.load(reader);
}

// Writes the object's own saved form (its `save`) into the stream and rewinds it; false when the
// object could not be written.
inline bool saveInto(FMemoryStream& stream, CmObject& object) {
    bool written = false;
    {
        CmBinaryArchive writer(&stream, true);
        written = object.save(writer);
    }
    stream.rewind();
    return written;
}

} // namespace fuzz
