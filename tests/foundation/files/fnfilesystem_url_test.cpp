// The URL branch of the native file system: "file" URLs of local paths open like native paths,
// other URLs open through their handler, and a URL stream is handed back to its handler on close.
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/net/furl.h"
#include "sequencer/foundation/net/furlhandler.h"
#include "sequencer/foundation/net/furlstream.h"
#include "sequencer/foundation/streams/fstream.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string urlReadAll(FStream& stream) {
    std::string out;
    char buffer[256];
    for (int64 got; (got = stream.readRaw(buffer, sizeof(buffer))) > 0;)
        out.append(buffer, static_cast<size_t>(got));
    return out;
}

// A "file" URL of a file in the folder, its name percent-encoded.
FUrl* fileUrlOf(const TempFolder& folder, const char* name) {
    String file;
    file.fromUTF8((folder.native + "/" + name).c_str());
    auto* url = new FUrl(u"file", u"", uint16(0), u"");
    url->setFile(file.text16(), true);
    return url;
}

TEST(FNFileSystemUrls, openStreamReadsAFileUrl) {
    FUrlFileHandler::registerScheme();
    TempFolder folder("fnfsurl");
    ASSERT_TRUE(folder.ok());
    folder.writeFile("a b%.txt", "hello url");
    FUrl* url = fileUrlOf(folder, "a b%.txt");
    FNFileSystem* fileSystem = FNFileSystem::instance();

    std::string native;
    ASSERT_TRUE(FNFileSystem::toNativePath(url, native));
    EXPECT_EQ(native, folder.nativeOf("a b%.txt"));

    int32 error = -1;
    FStream* stream = fileSystem->openStream(url, FFileSystem::kRead, &error);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(urlReadAll(*stream), "hello url");
    EXPECT_TRUE(fileSystem->closeStream(stream));

    // Through the handler: the caller's reference outlives the URL.
    stream = fileSystem->openUrlStream(url);
    ASSERT_NE(stream, nullptr);
    ASSERT_NE(url->peekHandler(), nullptr);
    EXPECT_EQ(url->peekHandler()->getSize(), 9);
    url->release();
    EXPECT_EQ(urlReadAll(*stream), "hello url");
    EXPECT_TRUE(fileSystem->closeStream(stream));
    EXPECT_TRUE(fileSystem->hasUrlStreams());
}

TEST(FNFileSystemUrls, urlsThatNameNoLocalFileOpenNothing) {
    FUrlFileHandler::registerScheme();
    TempFolder folder("fnfsurl");
    ASSERT_TRUE(folder.ok());
    folder.writeFile("x", "x");
    const std::string escapedZero = "file://" + folder.native + "/x%00.txt";
    const std::string otherHost = "file://otherhost" + folder.native + "/x";
    const std::string missing = "file://" + folder.native + "/missing";
    const std::string aFolder = "file://" + folder.native + "/";
    for (const std::string& text : {escapedZero, otherHost, missing, aFolder, std::string("file://x"),
                                    std::string("kvmq://127.0.0.1:6991/x")}) {
        SCOPED_TRACE(text);
        String wide;
        wide.fromUTF8(text.c_str());
        FUrl url(wide.text16());
        EXPECT_EQ(FNFileSystem::instance()->openStream(&url, FFileSystem::kRead, nullptr), nullptr);
        EXPECT_EQ(FNFileSystem::instance()->openUrlStream(&url), nullptr);
    }
}

// A handler of a scheme of this test whose stream is a URL stream, as the HTTP client's is.
int closes = 0;

class FakeHandler : public FUrlHandler {
public:
    explicit FakeHandler(FUrl* url) : FUrlHandler(url) {}
    bool open() override {
        auto* opened = new FUrlStream(url);
        setStream(opened);
        opened->release();
        return true;
    }
    bool close() override {
        ++closes;
        return FUrlHandler::close();
    }
    static FUrlHandler* create(FUrl& url) { return new FakeHandler(&url); }
};

TEST(FNFileSystemUrls, closeStreamHandsAUrlStreamBackToItsHandler) {
    UrlHandlerRegistry::registerScheme(u"hutest", 7, &FakeHandler::create);
    FUrl* url = new FUrl(u"hutest://h/x");
    EXPECT_EQ(url->getPort(), 7);
    ASSERT_TRUE(url->getHandler());
    FUrlHandler* handler = url->peekHandler();
    ASSERT_TRUE(handler->open());
    FStream* stream = handler->getStream();
    stream->addRef(); // the caller's reference
    closes = 0;
    EXPECT_TRUE(FNFileSystem::instance()->closeStream(stream));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(handler->getStream(), nullptr);

    // A stream still held when the URL goes away no longer points at it.
    ASSERT_TRUE(handler->open());
    auto* held = static_cast<FUrlStream*>(handler->getStream());
    held->addRef();
    EXPECT_EQ(held->getUrl(), url);
    url->release();
    EXPECT_EQ(held->getUrl(), nullptr);
    closes = 0;
    EXPECT_TRUE(FNFileSystem::instance()->closeStream(held));
    EXPECT_EQ(closes, 0);

    // A stream the handler replaced is not handed back either.
    FUrl again(u"hutest://h/y");
    ASSERT_TRUE(again.getHandler());
    ASSERT_TRUE(again.peekHandler()->open());
    auto* first = static_cast<FUrlStream*>(again.peekHandler()->getStream());
    first->addRef();
    ASSERT_TRUE(again.peekHandler()->open());
    EXPECT_EQ(first->getUrl(), nullptr);
    closes = 0;
    EXPECT_TRUE(FNFileSystem::instance()->closeStream(first));
    EXPECT_EQ(closes, 0);
    EXPECT_NE(again.peekHandler()->getStream(), nullptr);
}

} // namespace
