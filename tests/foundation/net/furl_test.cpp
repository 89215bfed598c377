// URL paths: taking a URL text apart into its parts, the folder and name derived from them, the
// text form, percent coding (decoding refuses a decoded zero byte), the path operations, the
// stored forms (which never hold the password), malformed texts, and which URLs may be opened.
#include "sequencer/foundation/net/furl.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/net/furlhandler.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "file" is served as at start-up; "http" and "https" only give their default ports here (an entry
// without a creator never shadows the real handler that may be registered after it). Both are
// registered before any case, so that the cases see the same registry whichever other tests of
// the process (the HTTP client's register the real schemes) ran before them.
class UrlRegistry : public ::testing::Environment {
public:
    void SetUp() override {
        FUrlFileHandler::registerScheme();
        UrlHandlerRegistry::registerScheme(u"http", 80, nullptr);
        UrlHandlerRegistry::registerScheme(u"https", 443, nullptr);
    }
};
const auto* const urlRegistry = ::testing::AddGlobalTestEnvironment(new UrlRegistry);

String urlText16(const char* utf8Text) {
    String text;
    text.fromUTF8(utf8Text);
    return text;
}

TEST(FUrl, parsesTheParts) {
    struct Case {
        const char16* text;
        const char* protocol;
        const char* host;
        uint16 port;
        const char* file;
        const char* user;
        const char* password;
        const char* folder;
        const char* name;
        int16 kind;
        const char* textForm;
    };
    const Case cases[] = {
        {u"file:///tmp/a%20b.png", "file", "", 0, "/tmp/a%20b.png", "", "", "file:///tmp", "a%20b.png",
         FPath::kFile, "file:///tmp/a%20b.png"},
        {u"http://h:8080/a/b/c.txt  ", "http", "h", 8080, "a/b/c.txt", "", "", "http://h:8080/a/b", "c.txt",
         FPath::kFile, "http://h:8080/a/b/c.txt"},
        {u"https://joe:secret@example.org/dir/", "https", "example.org", 443, "dir/", "joe", "secret",
         "https://example.org:443", "dir", FPath::kFolder, "https://example.org:443/dir/"},
        {u"http://host:notanumber", "http", "host", 0, "", "", "", "http://host", "", FPath::kFolder,
         "http://host/"},
        {u"kvmq://peer:6991/x", "kvmq", "peer", 6991, "x", "", "", "kvmq://peer:6991", "x", FPath::kFile,
         "kvmq://peer:6991/x"},
        // A "file" URL keeps all after "://" as its file, colons and backslashes included.
        {u"file://C:\\dir\\a:b.png", "file", "", 0, "C:\\dir\\a:b.png", "", "", "file://", "C:\\dir\\a:b.png",
         FPath::kFile, "file://C:\\dir\\a:b.png"},
        {u"http://joe:pw@host:81/dir/file.txt", "http", "host", 81, "dir/file.txt", "joe", "pw",
         "http://host:81/dir", "file.txt", FPath::kFile, "http://host:81/dir/file.txt"},
        // Without a port the registry's default is taken.
        {u"http://host", "http", "host", 80, "", "", "", "http://host:80", "", FPath::kFolder,
         "http://host:80/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(ConstString(c.text)));
        FUrl url(c.text);
        EXPECT_EQ(utf8(url.getProtocol()), c.protocol);
        EXPECT_EQ(utf8(url.getHost()), c.host);
        EXPECT_EQ(url.getPort(), c.port);
        EXPECT_EQ(utf8(url.getFile()), c.file);
        EXPECT_EQ(utf8(url.getUser()), c.user);
        EXPECT_EQ(utf8(url.getPassword()), c.password);
        EXPECT_EQ(utf8(url.getFolder()), c.folder);
        EXPECT_EQ(utf8(url.getName()), c.name);
        EXPECT_EQ(url.getKind(), c.kind);
        String text;
        EXPECT_TRUE(url.getFullPath(text));
        EXPECT_EQ(utf8(text), c.textForm);
    }
}

// A URL given a new text keeps its user and password only while it names the same server: typed
// for one host, they must never be sent to another. A text without a file names the root.
TEST(FUrl, reparsingKeepsCredentialsOnlyForTheSameServer) {
    struct Case {
        const char16* text;
        const char* user;
        const char* password;
        const char* host;
        const char* file;
    };
    const Case cases[] = {
        {u"http://h:81/c", "joe", "pw", "h", "c"},
        {u"http://h:81", "joe", "pw", "h", ""},
        {u"http://other:81/c", "", "", "other", "c"},
        {u"http://other", "", "", "other", ""},
        {u"http://h:82/c", "", "", "h", "c"},
        {u"https://h:81/c", "", "", "h", "c"},
        {u"other:81/c", "", "", "other", "c"},
        {u"http://bob@other:81/c", "", "", "other", "c"},
        {u"http://ann:pw2@other/c", "ann", "pw2", "other", "c"},
        {u"file:///tmp/x", "", "", "h", "/tmp/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(ConstString(c.text)));
        FUrl url(u"http://joe:pw@h:81/a/b.txt");
        url.parse(c.text);
        EXPECT_EQ(utf8(url.getUser()), c.user);
        EXPECT_EQ(utf8(url.getPassword()), c.password);
        EXPECT_EQ(utf8(url.getHost()), c.host);
        EXPECT_EQ(utf8(url.getFile()), c.file);
    }
}

TEST(FUrl, copiesCompareEqualAndAreUrls) {
    FUrl url(u"http://user:pw@h:81/f");
    auto* copy = static_cast<FUrl*>(url.clone());
    EXPECT_TRUE(copy->isTypeOf("FUrl"));
    EXPECT_TRUE(copy->isTypeOf("FPath"));
    EXPECT_TRUE(url.isEqual(copy));
    EXPECT_EQ(FPath::fromUnknown(static_cast<FObject*>(copy)), copy);
    FUrl other(u"http://user:pw@h:82/f");
    EXPECT_FALSE(url.isEqual(&other));
    copy->release();
}

TEST(FUrl, percentDecodeRefusesAZeroByte) {
    struct Case {
        const char* text;
        bool decoded;
        const char* result; // the text after the call
    };
    const Case cases[] = {
        {"a%20b", true, "a b"},
        {"%C3%A9t%c3%a9", true, "\xC3\xA9t\xC3\xA9"},
        {"100%", true, "100%"},
        {"%zz%4", true, "%zz%4"},
        {"cut.png%00.jpg", false, "cut.png%00.jpg"},
        {"%FF%FE", false, "%FF%FE"},
        {"", true, ""},
        {"%41%2F%2f", true, "A//"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        String text;
        text.fromUTF8(c.text);
        EXPECT_EQ(FUrl::percentDecode(text), c.decoded);
        EXPECT_EQ(utf8(text), c.result);
    }
}

TEST(FUrl, percentEncodeMatchesPythonsQuote) {
    // urllib.parse.quote(text, safe="&+-./=?_~") with the hex in lower case.
    struct Case {
        const char* text;
        const char* encoded;
    };
    const Case cases[] = {
        {"a b", "a%20b"},
        {"100%", "100%25"},
        {"/dir/file.txt", "/dir/file.txt"},
        {"\xC3\x84 \xC3\xB6\xE2\x82\xAC", "%c3%84%20%c3%b6%e2%82%ac"},
        {"a&b+c-d.e/f=g?h_i~j", "a&b+c-d.e/f=g?h_i~j"},
        {"#[]@!$'()*,;:", "%23%5b%5d%40%21%24%27%28%29%2a%2c%3b%3a"},
        {"tab\tnl\n", "tab%09nl%0a"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", "%e6%97%a5%e6%9c%ac"},
        {"emoji\xF0\x9F\x98\x80", "emoji%f0%9f%98%80"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        String text = urlText16(c.text);
        FUrl::percentEncode(text);
        EXPECT_EQ(utf8(text), c.encoded);
        EXPECT_TRUE(FUrl::percentDecode(text));
        EXPECT_EQ(utf8(text), c.text);
    }
}

TEST(FUrl, percentEncodeCanKeepValidEscapes) {
    struct Case {
        const char* text;
        const char* encoded;
    };
    const Case cases[] = {
        {"a%20b", "a%20b"}, {"%zz", "%25zz"}, {"100%", "100%25"}, {"%4", "%254"}, {"a b%2F", "a%20b%2F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        String text = urlText16(c.text);
        FUrl::percentEncode(text, true);
        EXPECT_EQ(utf8(text), c.encoded);
    }
}

TEST(FUrl, pathOperations) {
    struct Case {
        const char16* text;
        bool wentUp;
        const char* file; // after goToParent
    };
    const Case parents[] = {
        {u"http://h/a/b/", true, "a/"},
        {u"http://h/a/b.txt", true, "a/"},
        {u"http://h/a", true, ""},
        {u"http://h/", false, ""},
    };
    for (const Case& c : parents) {
        SCOPED_TRACE(utf8(ConstString(c.text)));
        FUrl url(c.text);
        EXPECT_EQ(url.goToParent(), c.wentUp);
        EXPECT_EQ(utf8(url.getFile()), c.file);
        EXPECT_EQ(url.isRoot(), std::string(c.file).empty());
    }

    FUrl url(u"http://h/dir");
    url.append(u"a b", FPath::kFolder);
    url.append(u"c%.txt", FPath::kFile);
    EXPECT_EQ(utf8(url.getFile()), "dir/a%20b/c%25.txt");
    EXPECT_EQ(utf8(url.getName()), "c%25.txt");
    EXPECT_EQ(utf8(url.getFolder()), "http://h:80/dir/a%20b");
    url.setName(u"x y");
    EXPECT_EQ(utf8(url.getName()), "x%20y");
    url.setFile(u"a b/c", true);
    EXPECT_EQ(utf8(url.getFile()), "a%20b/c");
    url.setFile(u"a%20b", false);
    EXPECT_EQ(utf8(url.getFile()), "a%20b");
}

TEST(FUrl, storedFormsNeverHoldThePassword) {
    FUrl url(u"http://joe:hunter2@h:81/f.txt");
    ASSERT_EQ(utf8(url.getPassword()), "hunter2");

    FMemoryStream stream;
    {
        CmBinaryArchive archive(&stream, true);
        ASSERT_TRUE(url.save(archive));
    }
    std::string bytes(static_cast<const char*>(stream.getData()), static_cast<size_t>(stream.getSize()));
    EXPECT_EQ(bytes.find("hunter2"), std::string::npos);
    EXPECT_NE(bytes.find("joe"), std::string::npos);
    stream.rewind();
    FUrl loaded;
    {
        CmBinaryArchive archive(&stream, false);
        ASSERT_TRUE(loaded.load(archive));
    }
    EXPECT_EQ(utf8(loaded.getUser()), "joe");
    EXPECT_EQ(utf8(loaded.getPassword()), "");
    EXPECT_EQ(utf8(loaded.getHost()), "h");
    EXPECT_EQ(loaded.getPort(), 81);
    EXPECT_EQ(utf8(loaded.getName()), "f.txt");

    FAttributes attributes;
    ASSERT_TRUE(url.storeAttributes(attributes));
    EXPECT_FALSE(attributes.contains("Password"));
    String value;
    EXPECT_TRUE(attributes.getString("User", value));
    EXPECT_EQ(utf8(value), "joe");
    FUrl restored;
    ASSERT_TRUE(restored.restoreAttributes(attributes));
    EXPECT_EQ(utf8(restored.getPassword()), "");
    EXPECT_EQ(utf8(restored.getProtocol()), "http");
    EXPECT_EQ(restored.getPort(), 81);
    EXPECT_EQ(utf8(restored.getFile()), "f.txt");
}

TEST(FUrl, olderArchivesWithoutUserStillLoad) {
    FMemoryStream stream;
    ASSERT_TRUE(stream.writeStringRecord(u"http") && stream.writeStringRecord(u"h") &&
                stream.writeInt16(8080) && stream.writeStringRecord(u"a/b"));
    stream.rewind();
    CmBinaryArchive archive(&stream, false);
    FUrl url(u"http://old:pw@x/y");
    ASSERT_TRUE(url.load(archive));
    EXPECT_EQ(utf8(url.getUser()), "");
    EXPECT_EQ(utf8(url.getPassword()), "");
    EXPECT_EQ(utf8(url.getFolder()), "http://h:8080/a");
}

TEST(FUrl, interfaceCopiesTextAndSetsParts) {
    FUrl* url = new FUrl;
    IUrl* plugin = nullptr;
    ASSERT_EQ(url->queryInterface(IUrl::iid, reinterpret_cast<void**>(&plugin)), kResultOk);
    url->release();
    EXPECT_EQ(plugin->setText(u"http://u:p@h:81/x"), kResultOk);
    char16 buffer[kUrlTextBufferSize];
    ASSERT_EQ(plugin->getText(buffer), kResultOk);
    EXPECT_EQ(utf8(ConstString(buffer)), "http://h:81/x");
    EXPECT_EQ(plugin->setParts(u"https", u"host ", 70000, u"f "), kResultOk);
    ASSERT_EQ(plugin->getText(buffer), kResultOk);
    EXPECT_EQ(utf8(ConstString(buffer)), "https://host/f");

    // A long text is cut to the buffer, terminated.
    std::u16string longFile(3000, u'a');
    plugin->setParts(u"http", u"h", 0, longFile.c_str());
    ASSERT_EQ(plugin->getText(buffer), kResultOk);
    EXPECT_EQ(ConstString(buffer).length(), kUrlTextBufferSize - 1);
    EXPECT_EQ(plugin->openStream(nullptr), kInvalidArgument);
    plugin->release();
}

// Plug-ins make an empty URL by the interface id; the program's archives make "FUrl" and
// "FUrlStream" by name.
TEST(FUrl, registeredClassesMakeUrls) {
    ClassFactory* factory = ClassFactory::instance();
    ASSERT_NE(factory, nullptr);
    FUnknown* made = factory->createInstance(IUrl::iid);
    ASSERT_NE(made, nullptr);
    auto* plugin = static_cast<IUrl*>(made);
    char16 buffer[kUrlTextBufferSize];
    ASSERT_EQ(plugin->getText(buffer), kResultOk);
    EXPECT_EQ(utf8(ConstString(buffer)), "://");
    EXPECT_EQ(plugin->setText(u"http://h:81/x"), kResultOk);
    ASSERT_EQ(plugin->getText(buffer), kResultOk);
    EXPECT_EQ(utf8(ConstString(buffer)), "http://h:81/x");
    plugin->release();

    for (const char8* name : {"FUrl", "FUrlStream"}) {
        SCOPED_TRACE(name);
        CmObject* object = castToCmObject(factory->createInstance(name));
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->isTypeOf(name));
        object->release();
    }
    const MetaClass* stream = factory->findByName("FUrlStream");
    ASSERT_NE(stream, nullptr);
    ASSERT_NE(stream->getParent(), nullptr);
    EXPECT_STREQ(stream->getParent()->getClassName(), "NStream");
}

// Malformed texts: each has a defined result, and only an absolute local "file" URL or an http(s)
// URL with a clean host may ever be opened.
TEST(FUrl, malformedTextsHaveDefinedResults) {
    const std::string longHost(10 * 1024, 'h');
    const std::string longUrl = "http://" + longHost + "/x";
    struct Case {
        std::string text;
        const char* protocol;
        const char* host; // nullptr: not checked
        uint16 port;
        const char* file;
        const char* localPath; // nullptr: names no local path
        bool openable;
    };
    const Case cases[] = {
        {"", "", "", 0, "", nullptr, false},
        {"%", "", "%", 0, "", nullptr, false},
        {"%4", "", "%4", 0, "", nullptr, false},
        {"%zz", "", "%zz", 0, "", nullptr, false},
        {"file:///tmp/a%00b", "file", "", 0, "/tmp/a%00b", nullptr, false},
        {"file:///tmp/%zz%4%", "file", "", 0, "/tmp/%zz%4%", "\\tmp\\%zz%4%", true},
        {"file:///tmp/a%20b", "file", "", 0, "/tmp/a%20b", "\\tmp\\a b", true},
        {"file://localhost/tmp/x", "file", "", 0, "localhost/tmp/x", "\\tmp\\x", true},
        {"file://otherhost/x", "file", "", 0, "otherhost/x", nullptr, false},
        {"file://relative/../x", "file", "", 0, "relative/../x", nullptr, false},
        {"file://x", "file", "", 0, "x", nullptr, false},
        {"file://", "file", "", 0, "", nullptr, false},
        {"http://h:99999999999/x", "http", "h", 0, "x", nullptr, true},
        {"http://h:-5/x", "http", "h", 0, "x", nullptr, true},
        {"http://h:65536/x", "http", "h", 0, "x", nullptr, true},
        {"http://h:65535/x", "http", "h", 65535, "x", nullptr, true},
        {"http:///x", "http", "", 80, "x", nullptr, false},
        {"http://a\r\nb/x", "http", "a\r\nb", 80, "x", nullptr, false},
        {"http://a b/x", "http", "a b", 80, "x", nullptr, false},
        {longUrl, "http", nullptr, 80, "x", nullptr, false},
        {"kvmq://peer:6991/x", "kvmq", "peer", 6991, "x", nullptr, false},
        {"ftp://h/x", "ftp", "h", 0, "x", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 64));
        String text = urlText16(c.text.c_str());
        FUrl url(text.text16());
        EXPECT_EQ(utf8(url.getProtocol()), c.protocol);
        if (c.host) {
            EXPECT_EQ(utf8(url.getHost()), c.host);
        }
        EXPECT_EQ(url.getPort(), c.port);
        EXPECT_EQ(utf8(url.getFile()), c.file);
        String local;
        EXPECT_EQ(url.getLocalFilePath(local), c.localPath != nullptr);
        EXPECT_EQ(utf8(local), c.localPath ? c.localPath : "");
        EXPECT_EQ(url.isOpenable(), c.openable);
        // Nothing that is not openable reaches a handler through the file system.
        if (!c.openable) {
            EXPECT_EQ(FNFileSystem::instance()->openUrlStream(&url), nullptr);
            IPluxStream* stream = reinterpret_cast<IPluxStream*>(1);
            EXPECT_EQ(url.openStream(&stream), kResultFalse);
            EXPECT_EQ(stream, nullptr);
            std::string native;
            EXPECT_FALSE(FNFileSystem::toNativePath(&url, native));
        }
    }
}

} // namespace
