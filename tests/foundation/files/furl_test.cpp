// URL paths: taking a URL text apart into its parts, the folder and name derived from them, the
// text form, and percent decoding, which refuses a decoded zero byte.
#include "sequencer/foundation/files/furl.h"

#include "tests/support/text.h"

#include <gtest/gtest.h>

namespace {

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
        {u"https://joe:secret@example.org/dir/", "https", "example.org", 0, "dir/", "joe", "secret",
         "https://example.org", "dir", FPath::kFolder, "https://example.org/dir/"},
        {u"http://host:notanumber", "http", "host", 0, "", "", "", "http://host", "", FPath::kFolder,
         "http://host/"},
        {u"kvmq://peer:6991/x", "kvmq", "peer", 6991, "x", "", "", "kvmq://peer:6991", "x", FPath::kFile,
         "kvmq://peer:6991/x"},
        // A "file" URL keeps all after "://" as its file, colons and backslashes included.
        {u"file://C:\\dir\\a:b.png", "file", "", 0, "C:\\dir\\a:b.png", "", "", "file://", "C:\\dir\\a:b.png",
         FPath::kFile, "file://C:\\dir\\a:b.png"},
        {u"http://joe:pw@host:81/dir/file.txt", "http", "host", 81, "dir/file.txt", "joe", "pw",
         "http://host:81/dir", "file.txt", FPath::kFile, "http://host:81/dir/file.txt"},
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

} // namespace
