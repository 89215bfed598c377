/*
 * Feeds response header blocks to HttpHeaderReader straight from memory, without a socket, and
 * checks which event ends each block. Most of the work is in one table, where each row gives the
 * bytes, the expected event and the values the reader must then report. The helper feed() hands
 * over the whole text in one call and can signal the end of the input after it. The remaining
 * tests look at what a table row can't show: where the body begins, the bound on the whole block,
 * and reuse of a reader after reset().
 */
#include "sequencer/foundation/net/httpheaderreader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// used is the number of bytes the reader took. After the end of a block it is the offset of the
// body.
struct Fed {
    HttpHeaderReader::Event event;
    int32 used;
};

Fed feed(HttpHeaderReader& reader, const std::string& bytes, bool thenEnd = false) {
    int32 used = 0;
    HttpHeaderReader::Event event = reader.addBytes(bytes.data(), static_cast<int32>(bytes.size()), used);
    // The end is signalled only while the reader still wants bytes, so an event that has already
    // ended the block is never replaced.
    if (event == HttpHeaderReader::kNeedMore && thenEnd) event = reader.endOfInput();
    return {event, used};
}

// A contentLength of 0 also stands for a missing or unusable length. The location is compared only
// in rows that expect a redirect.
struct BlockCase {
    const char* name;
    std::string bytes;
    bool thenEnd;
    HttpHeaderReader::Event event;
    int32 status;
    int64 contentLength;
    std::string location;
};

TEST(HttpHeaderReader, readsTheEventsOfHeaderBlocks) {
    // Some rows need a closer look. The NUL row passes its length, 15 characters and two NULs,
    // because a plain C string would end at the first NUL. The overflowing length is larger than
    // an int64 can hold and counts as none. Of two lengths, 3 and then 9, the later one counts.
    // The longest allowed line passes with CR LF after it, so the CR isn't counted; one more
    // character is refused, even when the input ends without a line break.
    const BlockCase cases[] = {
        {"length 5", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello", false,
         HttpHeaderReader::kEndOfBlock, 200, 5, ""},
        {"lower-case name", "HTTP/1.0 200 OK\r\ncontent-length: 7\r\n\r\n", false,
         HttpHeaderReader::kEndOfBlock, 200, 7, ""},
        {"no blank after the colon", "HTTP/1.0 200 OK\r\nContent-Length:5\r\n\r\n", false,
         HttpHeaderReader::kEndOfBlock, 200, 5, ""},
        {"blanks and tab after the colon", "HTTP/1.0 200 OK\r\nContent-Length: \t 12 \r\n\r\n", false,
         HttpHeaderReader::kEndOfBlock, 200, 12, ""},
        {"negative length is none", "HTTP/1.0 200 OK\r\nContent-Length: -4\r\n\r\n", false,
         HttpHeaderReader::kEndOfBlock, 200, 0, ""},
        {"non-numeric length is none", "HTTP/1.0 200 OK\r\nContent-Length: 5x\r\n\r\n", false,
         HttpHeaderReader::kEndOfBlock, 200, 0, ""},
        {"overflowing length is none", "HTTP/1.0 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n",
         false, HttpHeaderReader::kEndOfBlock, 200, 0, ""},
        {"last length wins", "HTTP/1.0 200 OK\r\nContent-Length: 3\r\nContent-Length: 9\r\n\r\n", false,
         HttpHeaderReader::kEndOfBlock, 200, 9, ""},
        {"Content-Type leaves the length", "HTTP/1.0 200 OK\r\nContent-Type: 5\r\n\r\n", false,
         HttpHeaderReader::kEndOfBlock, 200, 0, ""},
        {"bare LF lines", "HTTP/1.0 404 Not Found\n\n", false, HttpHeaderReader::kEndOfBlock, 404, 0, ""},
        {"NUL ends a line", std::string("HTTP/1.0 200 OK\0\0", 17), false, HttpHeaderReader::kEndOfBlock, 200,
         0, ""},
        {"status line without space", "garbage\r\n\r\n", false, HttpHeaderReader::kEndOfBlock, 0, 0, ""},
        {"302 redirects", "HTTP/1.0 302 Found\r\nLocation:   /b.txt  \r\n\r\n", false,
         HttpHeaderReader::kRedirect, 302, 0, "/b.txt"},
        {"location name in any case", "HTTP/1.0 301 Moved\r\nLOCATION: http://h/x\r\n\r\n", false,
         HttpHeaderReader::kRedirect, 301, 0, "http://h/x"},
        {"200 with Location is no redirect", "HTTP/1.0 200 OK\r\nLocation: /x\r\n\r\n", false,
         HttpHeaderReader::kEndOfBlock, 200, 0, ""},
        {"303 is no redirect", "HTTP/1.0 303 See\r\nLocation: /x\r\n\r\n", false,
         HttpHeaderReader::kEndOfBlock, 303, 0, ""},
        {"empty location is none", "HTTP/1.0 302 Found\r\nLocation:\r\n\r\n", false,
         HttpHeaderReader::kEndOfBlock, 302, 0, ""},
        {"proxy Basic challenge", "HTTP/1.0 407 Proxy\r\nproxy-authenticate: basic realm=\"p\"\r\n\r\n",
         false, HttpHeaderReader::kProxyChallenge, 407, 0, ""},
        {"www Basic challenge", "HTTP/1.0 401 No\r\nWWW-Authenticate:Basic realm=x\r\n\r\n", false,
         HttpHeaderReader::kWwwChallenge, 401, 0, ""},
        {"www challenge of another scheme", "HTTP/1.0 401 No\r\nWWW-Authenticate: Digest realm=x\r\n\r\n",
         false, HttpHeaderReader::kEndOfBlock, 401, 0, ""},
        {"scheme that only starts with Basic", "HTTP/1.0 401 No\r\nWWW-Authenticate: Basically\r\n\r\n",
         false, HttpHeaderReader::kEndOfBlock, 401, 0, ""},
        {"www challenge under 200", "HTTP/1.0 200 OK\r\nWWW-Authenticate: Basic\r\n\r\n", false,
         HttpHeaderReader::kEndOfBlock, 200, 0, ""},
        {"end before the empty line", "HTTP/1.0 200 OK\r\nServer: x", true, HttpHeaderReader::kEndOfInput,
         200, 0, ""},
        {"end before anything", "", true, HttpHeaderReader::kEndOfInput, 0, 0, ""},
        {"9 KiB header line", "HTTP/1.0 200 OK\r\nX: " + std::string(9 * 1024, 'a') + "\r\n\r\n", false,
         HttpHeaderReader::kTooLarge, 200, 0, ""},
        {"longest header line",
         "HTTP/1.0 200 OK\r\n" + std::string(HttpHeaderReader::kMaxLineLength, 'a') + "\r\n\r\n", false,
         HttpHeaderReader::kEndOfBlock, 200, 0, ""},
        {"one byte past the longest line",
         "HTTP/1.0 200 OK\n" + std::string(HttpHeaderReader::kMaxLineLength + 1, 'a') + "\n\n", false,
         HttpHeaderReader::kTooLarge, 200, 0, ""},
        {"overlong last line at the end",
         "HTTP/1.0 200 OK\n" + std::string(HttpHeaderReader::kMaxLineLength + 1, 'a'), true,
         HttpHeaderReader::kTooLarge, 200, 0, ""},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new reader for each row, so no status or length carries over from the row before.
        HttpHeaderReader reader;
        Fed fed = feed(reader, c.bytes, c.thenEnd);
        EXPECT_EQ(fed.event, c.event);
        EXPECT_EQ(reader.getStatus(), c.status);
        EXPECT_EQ(reader.getContentLength(), c.contentLength);
        if (c.event == HttpHeaderReader::kRedirect) {
            EXPECT_EQ(reader.getLocation(), c.location);
        }
    }
}

TEST(HttpHeaderReader, stopsAtTheBodyAndKeepsTheHeaderLines) {
    HttpHeaderReader reader;
    const std::string bytes = "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello";
    Fed fed = feed(reader, bytes);
    ASSERT_EQ(fed.event, HttpHeaderReader::kEndOfBlock);
    EXPECT_EQ(bytes.substr(static_cast<size_t>(fed.used)), "hello");
    // Each CR LF is kept as a single LF, and the empty line is left out.
    EXPECT_EQ(reader.getResponseText(), "HTTP/1.0 200 OK\nContent-Length: 5\n");
}

TEST(HttpHeaderReader, refusesABlockPastItsBound) {
    HttpHeaderReader reader;
    std::string bytes = "HTTP/1.0 200 OK\r\n";
    // Each line has 1012 bytes. The line bound and the block bound give the same event, so these
    // lines must stay shorter than kMaxLineLength for the test to reach the block bound.
    const std::string line = "X-Filler: " + std::string(1000, 'f') + "\r\n";
    while (bytes.size() <= size_t(HttpHeaderReader::kMaxBlockSize)) bytes += line;
    Fed fed = feed(reader, bytes);
    EXPECT_EQ(fed.event, HttpHeaderReader::kTooLarge);
    // The refusal comes with the first byte past the bound at the latest, not after the whole
    // input.
    EXPECT_LE(fed.used, HttpHeaderReader::kMaxBlockSize + 1);
    EXPECT_LE(reader.getResponseText().size(), size_t(HttpHeaderReader::kMaxBlockSize));
    // Nothing more is taken afterwards.
    EXPECT_EQ(reader.addByte('\n'), HttpHeaderReader::kTooLarge);
}

TEST(HttpHeaderReader, resetStartsTheNextResponse) {
    HttpHeaderReader reader;
    // Stops before the empty line, so the reader is left in the middle of a block with status 302
    // and a location.
    feed(reader, "HTTP/1.0 302 Found\r\nLocation: /a\r\n");
    reader.reset();
    Fed fed = feed(reader, "HTTP/1.0 200 OK\r\n\r\n");
    // A location or status left over from the first response would show here as a redirect or as
    // 302, and its lines would appear in the response text.
    EXPECT_EQ(fed.event, HttpHeaderReader::kEndOfBlock);
    EXPECT_EQ(reader.getStatus(), 200);
    EXPECT_EQ(reader.getResponseText(), "HTTP/1.0 200 OK\n");
}

} // namespace
