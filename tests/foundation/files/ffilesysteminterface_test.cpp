/*
 * Drives the file system that plug-ins see through its interface, where paths arrive as IPath
 * faces and results come back as codes. Three codes are kept apart: kResultOk, kResultFalse for an
 * operation that did not succeed on a proper path, and kInvalidArgument for an argument of the
 * wrong sort. The calls go to one shared instance, the same object the class factory returns. File
 * operations run against a temporary folder, and the selection test clears the process-wide file
 * selector first.
 */
#include "sequencer/foundation/files/ffilesysteminterface.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/time/cmtime.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fpathinterface.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

struct PathFace {
    // Takes over the caller's reference to a new path. The face is made before that reference is
    // dropped, so from then on the path lives through the face alone.
    explicit PathFace(FPath* path) : face(FPathInterface::make(path)) { path->release(); }
    ~PathFace() { face->release(); }
    IPath* face;
};

// A plug-in stream that is no stream of this program.
class ForeignStream : public IPluxStream {
public:
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    // Nothing is counted because the object lives on the test's stack and must not be deleted by a
    // release.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult read(void*, int32, int32*) override { return kResultFalse; }
    tresult write(const void*, int32, int32*) override { return kResultFalse; }
    tresult seek(int64, int32, int64*) override { return kResultFalse; }
    tresult tell(int64*) override { return kResultFalse; }
};

IFileSystem& fsFace() {
    return FFileSystemInterface::instance();
}

TEST(FFileSystemInterface, isHandedOutByItsClassIds) {
    // Each of the three ids leads to the same shared object. The release pairs with createInstance
    // and must leave that object usable, since the next round asks for it again.
    for (const TUID& id : {IFileSystem::iid, IFileSystem::kSecondIid, IFileSystem::kThirdIid}) {
        FUnknown* made = ClassFactory::instance()->createInstance(id);
        ASSERT_NE(made, nullptr);
        void* face = nullptr;
        ASSERT_EQ(made->queryInterface(IFileSystem::iid, &face), kResultOk);
        EXPECT_EQ(face, static_cast<IFileSystem*>(&FFileSystemInterface::instance()));
        made->release();
    }
}

TEST(FFileSystemInterface, refusesPathsThatAreNotNative) {
    // The text would do as a native path, but the object is an FPath and not an FNPath. The class
    // decides, so each call refuses it.
    PathFace plain(new FPath(u"\\tmp", FPath::kFolder));
    bool exists = true;
    int32 attributes = 0;
    IPluxStream* stream = nullptr;
    EXPECT_EQ(fsFace().fileExists(plain.face, &exists), kInvalidArgument);
    EXPECT_EQ(fsFace().folderExists(plain.face), kInvalidArgument);
    EXPECT_EQ(fsFace().remove(plain.face), kInvalidArgument);
    EXPECT_EQ(fsFace().getAttributes(plain.face, &attributes), kInvalidArgument);
    EXPECT_EQ(fsFace().openStream(plain.face, FFileSystem::kRead, &stream), kInvalidArgument);
    EXPECT_EQ(fsFace().fileExists(nullptr, &exists), kInvalidArgument);

    ForeignStream foreign;
    // The stream answers queryInterface with kNoInterface, so it cannot be turned into a stream of
    // this program and is refused instead of being cast blindly.
    EXPECT_EQ(fsFace().closeStream(&foreign), kInvalidArgument);
}

TEST(FFileSystemInterface, createPathDecodesTheFilePartOfUrls) {
    // Decoding comes before the separators are turned. In the smb case a%2Fb first becomes a/b and
    // then a\b, so an escaped slash ends up as a real separator. A file URL keeps its leading
    // separator, while the other URLs give a relative path without the host.
    struct Case {
        const char16* text;
        const char16* expected;
    } cases[] = {
        {u"file:///home/user/My%20Takes/a%20b.wav", u"\\home\\user\\My Takes\\a b.wav"},
        {u"file://localhost/tmp/x.wav", u"\\tmp\\x.wav"},
        {u"\\tmp\\plain.wav", u"\\tmp\\plain.wav"},
        // The file part of any other URL, decoded, with its separators turned.
        {u"http://example.org/takes/Lead%20Vocal.wav", u"takes\\Lead Vocal.wav"},
        {u"smb://server/share/a%2Fb", u"share\\a\\b"},
        // No file part, or one that would cut the path short: the text is a native path.
        {u"http://example.org", u"http:\\\\example.org"},
    };
    for (const Case& c : cases) {
        IPath* out = nullptr;
        ASSERT_EQ(fsFace().createPath(c.text, &out), kResultOk);
        ASSERT_NE(out, nullptr);
        // Even text taken from a web URL yields a native path object, so the result can be passed
        // straight back to the other calls.
        EXPECT_NE(castToFNPath(FPathInterface::toPath(out)), nullptr);
        char16 buffer[kPathBufferSize];
        out->getFullPath(buffer);
        EXPECT_EQ(std::u16string(buffer), std::u16string(c.expected));
        out->release();
    }
}

TEST(FFileSystemInterface, worksOnFilesThroughNativePaths) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    PathFace file(new FNPath(temp.path("a.txt")));
    IPluxStream* stream = nullptr;
    ASSERT_EQ(fsFace().createStream(file.face, FFileSystem::kWrite | 0x40, &stream), kResultOk);
    int32 written = 0;
    stream->write("abc", 3, &written);
    EXPECT_EQ(written, 3);
    EXPECT_EQ(fsFace().closeStream(stream), kResultOk);
    bool exists = false;
    EXPECT_EQ(fsFace().fileExists(file.face, &exists), kResultOk);
    EXPECT_TRUE(exists);
    // Starts at -1, which has bit 0 set, so the check below fails if the call leaves the value
    // unwritten.
    int32 attributes = -1;
    EXPECT_EQ(fsFace().getAttributes(file.face, &attributes), kResultOk);
    EXPECT_EQ(attributes & 1, 0);

    // A new name holding a separator would move the file to another folder. It is refused and the
    // file stays where it was.
    EXPECT_EQ(fsFace().rename(file.face, u"..\\b.txt"), kResultFalse);
    EXPECT_TRUE(temp.exists("a.txt"));

    CmTime time;
    EXPECT_EQ(fsFace().getFileTime(file.face, 1, time.getInterface()), kResultOk);
    // A time left at zero, or a file time of zero converted from the Unix epoch, would not pass
    // this comparison.
    EXPECT_GT(time.getSeconds(), static_cast<uint32>(CmTime::kUnixEpoch));
    // The time object is the valid one from above, so it is the selector 2 that gets refused. The
    // next call fails for its object, a stream that offers no time.
    EXPECT_EQ(fsFace().getFileTime(file.face, 2, time.getInterface()), kInvalidArgument);
    FMemoryStream notATime;
    EXPECT_EQ(fsFace().getFileTime(file.face, 0, static_cast<IPluxStream*>(&notATime)), kInvalidArgument);

    EXPECT_EQ(fsFace().remove(file.face), kResultOk);
    EXPECT_FALSE(temp.exists("a.txt"));
    // The path is still a proper native one, so a missing file gives kResultFalse and not
    // kInvalidArgument.
    EXPECT_EQ(fsFace().fileExists(file.face, &exists), kResultFalse);
    EXPECT_EQ(fsFace().getAttributes(file.face, &attributes), kResultFalse);

    // A writable array and not a literal, because makeValidName gets no separate output and works
    // on the buffer it is given.
    char16 name[] = u" bad:name ";
    EXPECT_EQ(fsFace().makeValidName(name), kResultOk);
}

TEST(FFileSystemInterface, selectFilesChecksItsArguments) {
    FUnknown* out = nullptr;
    // A count of 1 with no records is refused before any selector is asked, and so is a missing
    // output pointer in the next call.
    EXPECT_EQ(fsFace().selectFiles(u"Open", nullptr, 1, 0, nullptr, 0, &out), kInvalidArgument);
    FileTypeRecord record = {};
    EXPECT_EQ(fsFace().selectFiles(u"Open", &record, 1, 0, nullptr, 0, nullptr), kInvalidArgument);
    // The selector is shared by the whole process, so it is cleared here to make the outcome
    // independent of earlier tests. With none set the call fails and leaves out null.
    FShellActions::setFileSelector(nullptr);
    EXPECT_EQ(fsFace().selectFiles(u"Open", &record, 1, 0, nullptr, 0, &out), kResultFalse);
    EXPECT_EQ(out, nullptr);
}

} // namespace
