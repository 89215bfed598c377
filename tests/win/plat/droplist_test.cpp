#include "sequencer/win/plat/droplist.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace plat;

TEST(DropList, uriListGivesOnlyLocalAbsolutePaths) {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    struct Case {
        std::string list;
        std::vector<std::u16string> expected;
    };
    const Case cases[] = {
        {"file:///home/ann/take%201.wav\r\nfile:///tmp/a\r\n", {u"/home/ann/take 1.wav", u"/tmp/a"}},
        {"# a comment\nfile://localhost/tmp/b\n", {u"/tmp/b"}},
        {"file://" + std::string(host) + "/tmp/c", {u"/tmp/c"}},
        {"file:/tmp/d\r\n", {u"/tmp/d"}},
        {"file:///tmp/caf%C3%A9\r\n", {u"/tmp/caf\u00E9"}},
        {"FILE:///tmp/upper\r\n", {u"/tmp/upper"}},
        // Not ours to open as files: other hosts, other schemes, broken or zero escapes.
        {"file://elsewhere.example/tmp/e\r\nhttp://example.com/f\r\nsmb://server/share\r\n", {}},
        {"file:///tmp/a%00b\r\nfile:///tmp/bad%zz\r\nfile:///tmp/cut%4\r\n", {}},
        // A raw zero byte is refused like an escaped one; the next line still reads.
        {std::string("file:///a\0b", 11), {}},
        {std::string("file:///tmp/a\0b\r\nfile:///tmp/g\r\n", 32), {u"/tmp/g"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(pathsFromUriList(c.list), c.expected) << c.list;
}

TEST(DropList, pathsRoundTripThroughUriListAndDropFiles) {
    const std::vector<std::u16string> paths = {u"/tmp/take 1.wav", u"/home/ann/\u00E9t\u00E9 #2%.xml", u"/a"};
    const std::string list = uriListFromPaths(paths);
    EXPECT_EQ(list.substr(0, list.find("\r\n")), "file:///tmp/take%201.wav");
    EXPECT_EQ(pathsFromUriList(list), paths);
    EXPECT_EQ(uriListFromPaths({u"relative/path", u""}), "");

    const std::vector<uint8> block = dropFilesFromPaths(paths);
    // The 20-byte header: pFiles 20, pt and fNC zero, fWide 1.
    const std::vector<uint8> header = {20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8>(block.begin(), block.begin() + 20), header);
    size_t units = 1; // the closing zero
    for (const std::u16string& p : paths) units += p.size() + 1;
    EXPECT_EQ(block.size(), 20u + 2u * units);
    EXPECT_EQ(pathsFromDropFiles(block.data(), block.size()), paths);
}

TEST(DropList, malformedDropFilesGiveNoPaths) {
    std::vector<uint8> block = dropFilesFromPaths({u"/tmp/a"});
    EXPECT_TRUE(pathsFromDropFiles(block.data(), block.size() - 2).empty()); // no closing zero
    EXPECT_TRUE(pathsFromDropFiles(block.data(), 19).empty());
    block[0] = 200; // pFiles beyond the block
    EXPECT_TRUE(pathsFromDropFiles(block.data(), block.size()).empty());
    // The 8-bit form is read too.
    std::vector<uint8> narrow(20, 0);
    narrow[0] = 20;
    for (char c : std::string("/tmp/x")) narrow.push_back(static_cast<uint8>(c));
    narrow.push_back(0);
    narrow.push_back(0);
    EXPECT_EQ(pathsFromDropFiles(narrow.data(), narrow.size()), std::vector<std::u16string>{u"/tmp/x"});
}
