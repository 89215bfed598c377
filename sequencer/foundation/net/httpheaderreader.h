// `HttpHeaderReader`, the reader of an HTTP response's header block as the HTTP client receives
// it: fed one byte at a time from the connection, it splits the bytes into lines (a line ends at
// a line feed or a zero byte; a carriage return right before the line feed is dropped), keeps the
// non-empty lines as the response text, and reports the lines the client must act on: the end of
// the block, a redirect, a Basic challenge from a proxy or from the server.
//
// The bytes come from outside: a line is at most kMaxLineLength bytes and the whole block at most
// kMaxBlockSize; beyond either the reader answers kTooLarge and takes nothing more. Header names
// match in any letter case, values are read after the colon with blanks skipped, and a
// "Content-Length" that is negative, not a number or too large counts as none.
//
// Plain value object; one thread at a time.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <string>

class HttpHeaderReader {
public:
    static constexpr int32 kMaxLineLength = 8 * 1024;
    static constexpr int32 kMaxBlockSize = 64 * 1024;

    enum Event : int32 {
        kNeedMore,       // the block goes on
        kEndOfBlock,     // the empty line after the header lines
        kEndOfInput,     // the connection ended before the empty line
        kRedirect,       // "Location" under status 301, 302 or 307: see getLocation
        kProxyChallenge, // "Proxy-Authenticate: Basic ..." under status 407
        kWwwChallenge,   // "WWW-Authenticate: Basic ..." under status 401
        kTooLarge        // a line or the block passed its bound
    };

    // Forgets everything read, for the next response.
    void reset();
    Event addByte(char8 byte);
    // The connection ended: a last line without its line break still counts.
    Event endOfInput();
    // Feeds bytes until an event other than kNeedMore; used counts the bytes taken.
    Event addBytes(const char8* data, int32 size, int32& used);

    // The number after the status line's first space, 0 when there is none.
    int32 getStatus() const { return status; }
    // The last "Content-Length", 0 when none.
    int64 getContentLength() const { return contentLength; }
    // The value of the last redirecting "Location", blanks around it removed.
    const std::string& getLocation() const { return location; }
    // Every non-empty line, each followed by "\n", the status line first.
    const std::string& getResponseText() const { return responseText; }
    bool isTooLarge() const { return tooLarge; }

    // The value after "name:" (any letter case, blanks after the colon skipped) when line is
    // such a header line, else null.
    static const char8* headerValue(const std::string& line, const char8* name);
    // A decimal count of digits only (blanks after it allowed); -1 when it is none.
    static int64 parseLength(const char8* text);
    // A challenge whose scheme is Basic, in any letter case.
    static bool isBasicChallenge(const char8* value);

private:
    Event finishLine();

    std::string line;
    std::string location;
    std::string responseText;
    int64 contentLength = 0;
    int32 blockSize = 0;
    int32 lines = 0;
    int32 status = 0;
    bool tooLarge = false;
};
