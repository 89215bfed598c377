/*
 * Checks the archive base class through a test archive: how errors are kept and reset, how a wrong
 * type is refused, how the pre-save hooks run, and how memory streams travel as objects. Error
 * tests switch a stream between working and failing to separate the current status from the list
 * of codes. Round trips write first, rewind the shared stream and read it with a second archive.
 * Hooks and their counter are global, so the test that uses them resets and removes them itself.
 */
#include "tests/foundation/fixtures/testarchive.h"
#include "tests/foundation/fixtures/testitem.h"

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <gtest/gtest.h>

namespace {

// A stream that fails once told to, for the sticky stream error.
class FailingStream : public FMemoryStream {
public:
    // Reads and writes still work after a failure is set; only this answer changes, and
    // checkStream turns it into kStreamError.
    bool isOk() override { return !failed; }
    bool failed = false;
};

int calls = 0;
void countCall() {
    calls++;
}

} // namespace

TEST(CmArchive, streamErrorIsStickyAndCodesAreListedOnce) {
    FailingStream stream;
    TestArchive archive(&stream, false);
    EXPECT_EQ(archive.checkStream(), 0);
    stream.failed = true;
    EXPECT_EQ(archive.checkStream(), CmArchive::kStreamError);
    archive.setError(CmArchive::kObjectError, "X");
    archive.setError(CmArchive::kObjectError, "X");
    // The stream recovers here, yet the status must stay kStreamError: the first failure is
    // remembered by the archive and not asked from the stream again.
    stream.failed = false;
    EXPECT_EQ(archive.getStatus(), CmArchive::kStreamError);
    EXPECT_EQ(archive.checkStream(), CmArchive::kStreamError);
    ASSERT_EQ(archive.countErrors(), 2);
    EXPECT_EQ(archive.getError(0), CmArchive::kStreamError);
    EXPECT_EQ(archive.getError(1), CmArchive::kObjectError);
    // Three reports were heard for two listed codes: a repeated code is reported again but not
    // listed again.
    EXPECT_EQ(archive.heard.size(), 3u);
}

TEST(CmArchive, resetStatusClearsAllButTheStreamError) {
    FailingStream stream;
    TestArchive archive(&stream, false);
    archive.setError(CmArchive::kUnknownClass, "Nope");
    archive.resetStatus();
    EXPECT_EQ(archive.getStatus(), 0);
    EXPECT_EQ(archive.checkStream(), 0);
    // The reset clears the status only; the code stays in the error list.
    ASSERT_EQ(archive.countErrors(), 1);
    EXPECT_EQ(archive.getError(0), CmArchive::kUnknownClass);

    stream.failed = true;
    EXPECT_EQ(archive.checkStream(), CmArchive::kStreamError);
    archive.resetStatus();
    EXPECT_EQ(archive.getStatus(), CmArchive::kStreamError);
}

TEST(CmArchive, checkStreamWithoutStreamKeepsStatus) {
    TestArchive archive(nullptr, false);
    archive.setError(CmArchive::kUnknownClass, "Nope");
    EXPECT_EQ(archive.checkStream(), CmArchive::kUnknownClass);
}

TEST(CmArchive, objectMadeByNameMustHaveTheExpectedType) {
    FMemoryStream stream;
    {
        TestArchive writer(&stream, true);
        TestOther other;
        ASSERT_TRUE(writer.writeObject(&other));
    }
    // Writing left the position at the end, so the reader needs the stream put back to its start.
    stream.rewind();
    TestArchive reader(&stream, false);
    EXPECT_EQ(reader.readObject("CmContainer"), nullptr);
    EXPECT_EQ(reader.getStatus(), CmArchive::kObjectError);
    ASSERT_FALSE(reader.names.empty());
    EXPECT_EQ(reader.names.back(), "CmContainer");
}

TEST(CmArchive, preSaveHooksRunInOrderOnce) {
    calls = 0;
    CmArchive::addPreSaveHook(&countCall);
    // The same function is added twice on purpose: hooks are not merged, so one run makes two
    // calls.
    CmArchive::addPreSaveHook(&countCall);
    CmArchive::runPreSaveHooks();
    EXPECT_EQ(calls, 2);
    CmArchive::removePreSaveHooks();
    CmArchive::runPreSaveHooks();
    EXPECT_EQ(calls, 2);
}

TEST(CmArchive, memoryStreamRoundTripsThroughArchive) {
    FMemoryStream payload;
    payload.writeStringRecord("payload bytes");
    // A stream without content must come back as an object of size 0, not as null.
    FMemoryStream empty;
    FMemoryStream stream;
    {
        TestArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(&payload));
        ASSERT_TRUE(writer.writeObject(&empty));
    }
    stream.rewind();
    TestArchive reader(&stream, false);
    CmObject* first = reader.readObject("FMemoryStream");
    CmObject* second = reader.readObject("FMemoryStream");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(static_cast<FMemoryStream*>(first)->isEqualContent(payload));
    EXPECT_EQ(static_cast<FMemoryStream*>(second)->getSize(), 0);
    first->release();
    second->release();
}

TEST(CmArchive, memoryStreamRefusesLengthBeyondData) {
    FMemoryStream stream;
    stream.writeStringRecord("FMemoryStream");
    // The record claims 2147483632 bytes while only the four of the next integer follow, so the
    // read must fail with an error.
    stream.writeInt32(0x7FFFFFF0);
    stream.writeInt32(1);
    stream.rewind();
    TestArchive reader(&stream, false);
    EXPECT_EQ(reader.readObject("FMemoryStream"), nullptr);
    EXPECT_NE(reader.getStatus(), 0);
}
