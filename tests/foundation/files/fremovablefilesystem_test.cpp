/*
 * Checks how a plug-in's archive is presented as a file system, and how IStreamProxy adapts a
 * plug-in stream to the program's own stream calls. Most tests build a Fixture, which puts a fake
 * component with two in-memory files behind an FPluginFileSystem, and then compare the answers
 * with what the fake has recorded, such as its call counter and the last mode it was given. That
 * is how they tell a refusal made by the file system itself from one made by the archive. The
 * objects are reference counted, and the file system is released before the component it was built
 * on.
 */
#include "sequencer/foundation/files/fremovablefilesystem.h"

#include "sequencer/foundation/files/fpath.h"
#include "sequencer/foundation/streams/fpluginstreamproxy.h"
#include "tests/foundation/fixtures/fakevfscomponent.h"

#include <gtest/gtest.h>

namespace {

using fakevfs::Component;

// Holds one reference to each of its three objects and gives them back in the destructor, the file
// system first. The defaults grant all three capabilities and open the archive writable; a test
// narrows either one to see the refusals.
struct Fixture {
    explicit Fixture(std::set<std::string> capabilities = {"CanRead", "CanWrite", "CanIterate"},
                     bool openedWritable = true)
        : component(new Component("pack", std::move(capabilities))), archiveFile(new FMemoryStream) {
        component->archive->files[u"\\a.txt"] = "alpha";
        component->archive->files[u"\\b.txt"] = "bravo!";
        fs = new FPluginFileSystem(component->archive, static_cast<IVirtualFileSystemComponent*>(component),
                                   archiveFile, openedWritable);
    }
    ~Fixture() {
        fs->release();
        archiveFile->release();
        component->release();
    }
    Component* component;
    FMemoryStream* archiveFile;
    FPluginFileSystem* fs;
};

// The class name reported at run time is not the C++ name, so code that identifies the type by
// string depends on this text. The value 7 is what the three default capabilities add up to.
TEST(FPluginFileSystem, answersTypeTestsAsRemovableFileSystem) {
    Fixture f;
    EXPECT_STREQ(f.fs->getClassName(), "FRemovableFileSystem");
    EXPECT_TRUE(f.fs->isTypeOf("FRemovableFileSystem", true));
    EXPECT_TRUE(f.fs->isTypeOf("FFileSystem", true));
    EXPECT_EQ(f.fs->getCapabilities(), 7);
}

// The component claims CanWrite, but opening the archive read-only takes that capability away. The
// counter must stay at 0 through the five refused operations; fileExists then raises it to 1,
// which shows that the counter does work.
TEST(FPluginFileSystem, writeOperationsFailWithoutCallingAReadOnlyOpenedArchive) {
    Fixture f({"CanRead", "CanWrite", "CanIterate"}, false);
    EXPECT_EQ(f.fs->getCapabilities(), FPluginFileSystem::kCanRead | FPluginFileSystem::kCanIterate);
    FPath file(u"\\a.txt", FPath::kFile), other(u"\\c.txt", FPath::kFile), folder(u"\\f\\", FPath::kFolder);
    EXPECT_EQ(f.fs->createStream(&file, FFileSystem::kWrite, nullptr), nullptr);
    EXPECT_FALSE(f.fs->deleteFile(&file));
    EXPECT_FALSE(f.fs->rename(&file, u"x.txt"));
    EXPECT_FALSE(f.fs->move(&file, &other, false));
    EXPECT_FALSE(f.fs->createFolder(&folder));
    EXPECT_EQ(f.component->archive->calls, 0);
    EXPECT_TRUE(f.fs->fileExists(&file));
    EXPECT_EQ(f.component->archive->calls, 1);
}

// The two failures differ: without CanRead the size is -1 and the archive is not asked, while a
// query that the component itself fails gives 0. The 6 is the length of "bravo!".
TEST(FPluginFileSystem, fileSizeDependsOnCapabilityAndComponentAnswer) {
    FPath file(u"\\b.txt", FPath::kFile);
    {
        Fixture f({"CanIterate"});
        EXPECT_EQ(f.fs->getFileSize(&file), -1);
        EXPECT_EQ(f.component->archive->calls, 0);
    }
    Fixture f;
    EXPECT_EQ(f.fs->getFileSize(&file), 6);
    f.component->archive->failSize = true;
    EXPECT_EQ(f.fs->getFileSize(&file), 0);
}

TEST(FPluginFileSystem, fixedAnswersOfOperationsNotOffered) {
    Fixture f;
    FPath file(u"\\a.txt", FPath::kFile);
    String name(u"x");
    int64 modified = 0, created = 0;
    EXPECT_TRUE(f.fs->isVolumeLocked(&file));
    EXPECT_TRUE(f.fs->isVolumeLocked(nullptr));
    EXPECT_EQ(f.fs->getStreamSize(nullptr), -1);
    EXPECT_EQ(f.fs->countEntries(&file, true, true, nullptr), -1);
    EXPECT_EQ(f.fs->copy(&file, &file, nullptr, nullptr), nullptr);
    EXPECT_FALSE(f.fs->getVolumeName(&file, name));
    EXPECT_FALSE(f.fs->getFileTimes(&file, modified, created));
    EXPECT_FALSE(f.fs->makeValidName(name, u'_', true));
}

TEST(FPluginFileSystem, countsOpenStreamsUntilEachProxyIsClosed) {
    Fixture f;
    FPath a(u"\\a.txt", FPath::kFile), b(u"\\b.txt", FPath::kFile), missing(u"\\z.txt", FPath::kFile);
    // A failed open must not be counted, or the total could not return to 0 later.
    EXPECT_EQ(f.fs->openStream(&missing, FFileSystem::kRead, nullptr), nullptr);
    EXPECT_EQ(f.fs->getOpenStreamCount(), 0);

    // The extra 0x40 bit must not reach the archive: lastMode has to equal kRead alone.
    FStream* first = f.fs->openStream(&a, FFileSystem::kRead | 0x40, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(f.component->archive->lastMode, FFileSystem::kRead);
    FStream* second = f.fs->openStream(&b, FFileSystem::kRead, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(f.fs->getOpenStreamCount(), 2);

    char buffer[8] = {};
    EXPECT_EQ(first->readRaw(buffer, sizeof(buffer)), 5);
    EXPECT_STREQ(buffer, "alpha");

    // A copy counts once more, and once less when it goes.
    CmObject* copy = second->clone();
    EXPECT_EQ(f.fs->getOpenStreamCount(), 3);
    copy->release();

    EXPECT_TRUE(f.fs->closeStream(first));
    EXPECT_EQ(f.fs->getOpenStreamCount(), 1);
    EXPECT_TRUE(f.fs->closeStream(second));
    EXPECT_EQ(f.fs->getOpenStreamCount(), 0);
}

// The file system is released while its stream is still open, and the read afterwards works
// because the stream holds a reference to it. The component goes last, since the stream still
// reads from its archive.
TEST(FPluginFileSystem, streamKeepsItsFileSystemAlive) {
    auto* component = new Component;
    component->archive->files[u"\\a.txt"] = "alpha";
    auto* fs = new FPluginFileSystem(component->archive, static_cast<IVirtualFileSystemComponent*>(component),
                                     nullptr, true);
    FPath a(u"\\a.txt", FPath::kFile);
    FStream* stream = fs->openStream(&a, FFileSystem::kRead, nullptr);
    ASSERT_NE(stream, nullptr);
    fs->release();
    char buffer[8] = {};
    EXPECT_EQ(stream->readRaw(buffer, 5), 5);
    stream->release();
    component->release();
}

TEST(FPluginFileSystem, iteratorGivesNewEntriesAndStartsAgainOnReset) {
    Fixture f;
    FPath folder(u"\\", FPath::kFolder);
    // The flags are narrowed to eight bits on their way to the archive: 0x1FF arrives as 0xFF,
    // which is -1 as an int8.
    FFileIterator* iterator = f.fs->newIterator(&folder, 0x1FF);
    ASSERT_NE(iterator, nullptr);
    EXPECT_EQ(f.component->archive->lastIteratorFlags, static_cast<int8>(0xFF));
    FPath* first = iterator->next();
    ASSERT_NE(first, nullptr);
    String text;
    first->getFullPath(text);
    EXPECT_EQ(text, u"\\a.txt");
    FPath* second = iterator->next();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(iterator->next(), nullptr);
    EXPECT_EQ(iterator->current(), nullptr);
    // After a reset the first entry is current at once, without a call to next().
    iterator->reset();
    ASSERT_NE(iterator->current(), nullptr);
    iterator->current()->getFullPath(text);
    EXPECT_EQ(text, u"\\a.txt");
    iterator->release();

    Fixture noIteration({"CanRead"});
    EXPECT_EQ(noIteration.fs->newIterator(&folder, 0), nullptr);
}

TEST(FPluginFileSystem, unmountTerminatesTheComponent) {
    Fixture f;
    f.fs->unmount();
    EXPECT_EQ(f.component->terminateCount, 1);
}

// A plug-in stream that records the seek modes it is given and can leave counts untouched.
class ModeStream : public FObject, public IPluxStream {
public:
    tresult queryInterface(const TUID& id, void** obj) override { return FObject::queryInterface(id, obj); }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    // Fails in either setting; with overReport it also writes a count above the request, 14 for a
    // request of 4.
    tresult read(void*, int32 n, int32* done) override {
        if (overReport) *done = n + 10;
        return kResultFalse;
    }
    tresult write(const void*, int32, int32*) override { return kResultFalse; }
    tresult seek(int64 position, int32 mode, int64* result) override {
        lastMode = mode;
        *result = position;
        return kResultOk;
    }
    tresult tell(int64*) override { return kResultFalse; }
    int32 lastMode = -1;
    bool overReport = false;
};

// The three known seek modes pass through as 0, 1 and 2, and a mode outside them, here 7 or -1, is
// passed on as 0.
TEST(IStreamProxy, mapsSeekModesAndReportsUntouchedCountsAsFailure) {
    auto* wrapped = new ModeStream;
    IStreamProxy proxy(wrapped);
    struct Case {
        int32 mode;
        int32 passed;
    } cases[] = {
        {FStreamer::kSeekSet, 0}, {FStreamer::kSeekCurrent, 1}, {FStreamer::kSeekEnd, 2}, {7, 0}, {-1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(proxy.seek(12, c.mode), 12);
        EXPECT_EQ(wrapped->lastMode, c.passed) << c.mode;
    }
    char buffer[4];
    EXPECT_EQ(proxy.readRaw(buffer, 4), -1);
    EXPECT_EQ(proxy.writeRaw(buffer, 4), -1);
    EXPECT_EQ(proxy.tell(), -1);
    // A count of 14 for a 4-byte buffer must become -1, since a caller that believed it would read
    // past the buffer.
    wrapped->overReport = true;
    EXPECT_EQ(proxy.readRaw(buffer, 4), -1);

    void* answered = nullptr;
    ASSERT_EQ(proxy.queryInterface(kIPluxStreamIid, &answered), kResultOk);
    EXPECT_EQ(answered, static_cast<IPluxStream*>(&proxy));
    static_cast<IPluxStream*>(answered)->release();
    // The variable still holds the pointer from the query before, so the null check below shows
    // that a refused query clears it.
    EXPECT_EQ(proxy.queryInterface(ISizeableStream::iid, &answered), kNoInterface);
    EXPECT_EQ(answered, nullptr);
    wrapped->release();
}

} // namespace
