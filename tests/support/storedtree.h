// An attribute tree, or an object, through its stored form, as a file holds it.
#pragma once

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <gtest/gtest.h>

// Writes the tree to a binary archive (the tree is released) and reads a new tree back from it;
// the caller releases the one returned. Live objects the tree refers to stay where they are.
inline FAttributes* throughStoredForm(FAttributes* stored) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        EXPECT_TRUE(stored->save(writer));
    }
    stored->release();
    stream.rewind();
    auto* read = new FAttributes;
    CmBinaryArchive reader(&stream, false);
    EXPECT_TRUE(read->load(reader));
    return read;
}

// The object written into a binary archive and read back as className (the caller releases it,
// and still holds the object); null when either fails.
inline CmObject* throughBinaryArchive(CmObject* object, const char8* className) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        if (!writer.writeObject(object) || writer.checkStream() != 0) return nullptr;
    }
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    return reader.readObject(className);
}
