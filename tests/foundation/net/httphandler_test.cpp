// The HTTP client against canned servers on loopback: status lines and lengths, redirects,
// Basic challenges of proxies and servers (the typed credentials only for their own host), the
// bounds on redirects, challenges and header lines, refused host texts, the proxy password kept
// in its key file, the credentials question from a worker thread, and a real server's bytes.
#include "sequencer/foundation/net/furlhttphandler.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/net/credentialshook.h"
#include "sequencer/foundation/net/furl.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/foundation/streams/fstream.h"
#include "tests/foundation/net/httptestservers.h"
#include "tests/support/diaglogcapture.h"
#include "tests/support/outsidetool.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"
#include "tests/support/waitfor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Goes through a C string, so the text ends at the first NUL.
String httpText16(const std::string& utf8Text) {
    String text;
    text.fromUTF8(utf8Text.c_str());
    return text;
}

// Encodes in place on a String and returns the narrow text. The tests put it after "Basic " to
// build the header they expect: "user:pw" gives "dXNlcjpwdw==".
std::string base64(const std::string& plain) {
    String text(plain.c_str());
    text.encodeBase64();
    return text.text8();
}

// A request without any CR LF comes back whole, because substr then gets npos as its length.
std::string requestLine(const std::string& request) {
    return request.substr(0, request.find("\r\n"));
}

// After a failed open, body and size keep their defaults, while responseText and finalUrl are
// still filled in.
struct HttpFetched {
    bool opened = false;
    std::string body;
    int64 size = 0;
    std::string responseText;
    std::string finalUrl;
};

// Opens the URL through its handler and reads the body (at most 1 MiB).
HttpFetched httpFetch(FUrl& url) {
    HttpFetched result;
    // peekHandler() is used only after getHandler() has succeeded. The cast below is valid only
    // for URLs that FUrlHttpHandler serves, so callers pass http URLs.
    if (!url.getHandler()) return result;
    auto* handler = static_cast<FUrlHttpHandler*>(url.peekHandler());
    result.opened = handler->open();
    // Read before the check of opened, because the tests also compare the header text of refused
    // responses such as a 404.
    result.responseText = utf8(handler->getResponseText());
    if (result.opened) {
        result.size = handler->getSize();
        char buffer[4096];
        for (;;) {
            int64 got = handler->getStream()->readRaw(buffer, sizeof buffer);
            // Zero and negative results both end the loop, so a read error looks like the end of
            // the body here. A test notices it only by comparing the body.
            if (got <= 0) break;
            result.body.append(buffer, size_t(got));
            // Checked after the append, so the body can end up to one buffer (4096 bytes) past 1
            // MiB. The bound keeps a server that never stops sending from filling memory.
            if (result.body.size() > (1u << 20)) break;
        }
        handler->close();
    }
    // Taken after the open because a redirect changes the URL object itself. This is how the
    // redirect test sees the new address.
    String finalText;
    url.getText(finalText);
    result.finalUrl = utf8(finalText);
    return result;
}

// Uses a new FUrl for each call. A test that needs the handler to remember something between two
// opens must keep its own FUrl and call the overload above.
HttpFetched httpFetch(const std::string& text) {
    FUrl url(httpText16(text).text16());
    return httpFetch(url);
}

// What the fake dialog answers and what it saw. Only count is atomic, so the other members may be
// set or read only while no open is running.
struct HookCalls {
    std::atomic<int> count{0};
    std::string title;
    bool answer = true;
    std::string user = "user";
    std::string password = "pw";
};
// The hook is a plain function without a context argument, so it reaches the running test's
// HookCalls through this pointer. It is null outside SetUp and TearDown.
HookCalls* hookCalls = nullptr;

// Answering false stands for a cancelled dialog and leaves user and password untouched. The call
// is counted before that decision, so cancelled questions count too.
bool fakeCredentials(const char16* title, const char16*, String& user, String& password) {
    hookCalls->count++;
    hookCalls->title = utf8(String(title));
    if (!hookCalls->answer) return false;
    user = httpText16(hookCalls->user);
    password = httpText16(hookCalls->password);
    return true;
}

// Each test has its own settings folder (for the key files), no proxy settings, and a fake
// credentials dialog that counts its calls.
class HttpHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
        // temporary folder.
        ASSERT_TRUE(temp.ok());
        FUrlHttpHandler::registerSchemes();
        // Points the configuration folder into the temporary folder, so key files end up where
        // keyFile() looks and not in the real user's settings.
        config.set(temp.native.c_str());
        FNPath::setApplicationFolderNames(u"Tolvane", u"Http Test");
        // Set before the hook is installed, because fakeCredentials dereferences the pointer
        // without a check.
        hookCalls = &calls;
        setCredentialsHook(&fakeCredentials);
        // A worker's open uses the settings as the main thread last read them.
        FDefaultPool::instance()->removeDefaults(FUrlHttpHandler::kSettingsGroup);
        // Must follow the removal of the group. Otherwise a worker's open could still use the
        // proxy that an earlier test left as the last settings read.
        FUrlHttpHandler::reloadSettings();
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the hook goes first, so it can't be called with a
        // null hookCalls.
        setCredentialsHook(nullptr);
        hookCalls = nullptr;
        FDefaultPool::instance()->removeDefaults(FUrlHttpHandler::kSettingsGroup);
        FNPath::setApplicationFolderNames(nullptr, nullptr);
    }

    // Writes only to the pool and doesn't publish the values for workers. A test that opens from a
    // worker must first open once on the main thread or call reloadSettings(). The returned group
    // lets a test add or spoil single values.
    FDefaults& proxySettings(const CannedHttpServer& proxy, const char16* user) {
        FDefaults* group = FDefaultPool::instance()->getDefaults(FUrlHttpHandler::kSettingsGroup);
        group->setInt(FUrlHttpHandler::kUseProxy, int32(1));
        group->setString(FUrlHttpHandler::kProxyHost, u"127.0.0.1");
        group->setInt(FUrlHttpHandler::kProxyPort, int32(proxy.port()));
        group->setString(FUrlHttpHandler::kProxyUser, user);
        return *group;
    }
    // Depends on the two names given to setApplicationFolderNames in SetUp and must change
    // together with them.
    std::string keyFile() const { return temp.nativeOf("Tolvane/Http Test_64/Keys/HttpProxyPasswd.key"); }

    // Members are destroyed in reverse order, so the environment setting goes before the folder it
    // points to.
    TempFolder temp{"httphandler"};
    ScopedEnv config{"XDG_CONFIG_HOME", nullptr};
    HookCalls calls;
    DiagLogCapture log;
};

// A complete response whose Content-Length matches its five-byte body. Servers answer with it
// wherever a test needs a plain success.
const std::string kOk5 = "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello";

// responseText is the status line and the header lines, each ended by a single LF, without the
// empty line that closes the block.
struct CannedCase {
    const char* name;
    std::string reply;
    bool opened;
    int64 size;
    std::string body;
    std::string responseText;
};

TEST_F(HttpHandlerTest, answersCannedResponses) {
    // The less obvious rows: a negative length gives size 0, yet the body is still read until the
    // connection closes. Input that ends inside the header block opens if the status was 200 and
    // fails if it was 500, and the unfinished line "Server: x" still counts. The 9 KiB line is
    // refused and doesn't appear in the response text, which keeps only the status line.
    const CannedCase cases[] = {
        {"200 with length 5", kOk5, true, 5, "hello", "HTTP/1.0 200 OK\nContent-Length: 5\n"},
        {"lower-case length", "HTTP/1.0 200 OK\r\ncontent-length: 5\r\nContent-Type: 9\r\n\r\nhello", true, 5,
         "hello", "HTTP/1.0 200 OK\ncontent-length: 5\nContent-Type: 9\n"},
        {"length without blank", "HTTP/1.0 200 OK\r\nContent-Length:5\r\n\r\nhello", true, 5, "hello",
         "HTTP/1.0 200 OK\nContent-Length:5\n"},
        {"negative length", "HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\nhello", true, 0, "hello",
         "HTTP/1.0 200 OK\nContent-Length: -5\n"},
        {"404", "HTTP/1.0 404 Not Found\r\n\r\n", false, 0, "", "HTTP/1.0 404 Not Found\n"},
        {"401 with another scheme", "HTTP/1.0 401 No\r\nWWW-Authenticate: Digest realm=x\r\n\r\n", false, 0,
         "", "HTTP/1.0 401 No\nWWW-Authenticate: Digest realm=x\n"},
        {"407 without a proxy in use", "HTTP/1.0 407 Proxy\r\nProxy-Authenticate: Basic realm=p\r\n\r\n",
         false, 0, "", "HTTP/1.0 407 Proxy\nProxy-Authenticate: Basic realm=p\n"},
        {"closed connection", "", false, 0, "", ""},
        {"end inside the header block", "HTTP/1.0 200 OK\r\nServer: x", true, 0, "",
         "HTTP/1.0 200 OK\nServer: x\n"},
        {"error status, then the end", "HTTP/1.0 500 Broken\r\n", false, 0, "", "HTTP/1.0 500 Broken\n"},
        {"9 KiB header line", "HTTP/1.0 200 OK\r\nX-Big: " + std::string(9 * 1024, 'a') + "\r\n\r\nhello",
         false, 0, "", "HTTP/1.0 200 OK\n"},
    };
    for (const CannedCase& c : cases) {
        SCOPED_TRACE(c.name);
        CannedHttpServer server("127.0.0.1", c.reply);
        ASSERT_TRUE(server.ok());
        HttpFetched got = httpFetch(server.base() + "/a.txt");
        EXPECT_EQ(got.opened, c.opened);
        EXPECT_EQ(got.size, c.size);
        EXPECT_EQ(got.body, c.body);
        EXPECT_EQ(got.responseText, c.responseText);
        // One connection per case shows that failures, the unanswerable challenges among them, are
        // not tried again.
        EXPECT_EQ(server.connections(), 1);
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(requestLine(server.requests()[0]), "GET /a.txt HTTP/1.0");
        // The Host header is expected without the port, although the URL names one.
        EXPECT_EQ(requestHeader(server.requests()[0], "Host"), "127.0.0.1");
        EXPECT_EQ(requestHeader(server.requests()[0], "User-Agent"), "Tolvane HTTP URL Handler");
    }
    // Covers all cases together: neither the Digest challenge nor the 407 without a proxy may open
    // the dialog.
    EXPECT_EQ(calls.count.load(), 0);
    // Comes from the 9 KiB row, the only one here that passes a size bound.
    EXPECT_TRUE(log.contains("too large"));
}

TEST_F(HttpHandlerTest, keepsValidEscapesInTheRequestTarget) {
    // A valid escape stays as it is, so "%20" doesn't turn into "%2520", while the percent sign of
    // "%zz" is no escape and becomes "%25". CR and LF are escaped to "%0d%0a", which keeps the
    // text on the request line instead of starting a header of its own. The query characters "?",
    // "=" and "&" pass unchanged.
    const struct {
        const char16* file;
        const char* target;
    } cases[] = {
        {u"a%20b", "/a%20b"},
        {u"a b", "/a%20b"},
        {u"%zz", "/%25zz"},
        {u"dir/x.txt?q=1&r=2", "/dir/x.txt?q=1&r=2"},
        {u"a\r\nX-Injected: 1", "/a%0d%0aX-Injected%3a%201"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        CannedHttpServer server("127.0.0.1", kOk5);
        ASSERT_TRUE(server.ok());
        FUrl url(u"http", u"127.0.0.1", uint16(server.port()), c.file);
        EXPECT_TRUE(httpFetch(url).opened);
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(requestLine(server.requests()[0]), std::string("GET ") + c.target + " HTTP/1.0");
    }
}

TEST_F(HttpHandlerTest, followsARedirectToAnotherHost) {
    // Started first, because its port goes into the Location that the other server sends. Two
    // loopback addresses count as two hosts.
    CannedHttpServer other("127.0.0.2", kOk5);
    ASSERT_TRUE(other.ok());
    CannedHttpServer first("127.0.0.1", "HTTP/1.0 302 Found\r\nLocation: " + other.base() + "/b.txt\r\n\r\n");
    ASSERT_TRUE(first.ok());
    HttpFetched got = httpFetch(first.base() + "/a.txt");
    EXPECT_TRUE(got.opened);
    EXPECT_EQ(got.body, "hello");
    EXPECT_EQ(got.finalUrl, other.base() + "/b.txt");
    ASSERT_EQ(other.requests().size(), 1u);
    EXPECT_EQ(requestLine(other.requests()[0]), "GET /b.txt HTTP/1.0");
    EXPECT_EQ(requestHeader(other.requests()[0], "Host"), "127.0.0.2");
}

TEST_F(HttpHandlerTest, resolvesARelativeLocationAgainstTheCurrentUrl) {
    // The current URL is /dir/a.txt. A leading slash replaces the whole path, other locations
    // replace only the last segment, so "c.txt" becomes /dir/c.txt. The fragment "#part" is not
    // sent.
    const struct {
        const char* location;
        const char* target;
    } cases[] = {
        {"/b.txt", "/b.txt"},
        {"c.txt", "/dir/c.txt"},
        {"sub/d.txt#part", "/dir/sub/d.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        // Only the first request is redirected. A server that always redirected would run into the
        // redirect bound instead.
        CannedHttpServer server("127.0.0.1", [&](int index, const std::string&) {
            if (index == 0)
                return CannedHttpServer::Reply{std::string("HTTP/1.0 301 Moved\r\nLocation: ") + c.location +
                                               "\r\n\r\n"};
            return CannedHttpServer::Reply{kOk5};
        });
        ASSERT_TRUE(server.ok());
        EXPECT_TRUE(httpFetch(server.base() + "/dir/a.txt").opened);
        ASSERT_EQ(server.requests().size(), 2u);
        EXPECT_EQ(requestLine(server.requests()[1]), std::string("GET ") + c.target + " HTTP/1.0");
        EXPECT_EQ(requestHeader(server.requests()[1], "Host"), "127.0.0.1");
    }
}

TEST_F(HttpHandlerTest, givesUpARedirectLoopAfterFiveRedirects) {
    CannedHttpServer server("127.0.0.1", "HTTP/1.0 307 Again\r\nLocation: /loop\r\n\r\n");
    ASSERT_TRUE(server.ok());
    EXPECT_FALSE(httpFetch(server.base() + "/loop").opened);
    // The first request plus one for each redirect followed. The last answer is a redirect too,
    // but it isn't followed.
    EXPECT_EQ(server.connections(), 1 + FUrlHttpHandler::kMaxRedirects);
    EXPECT_TRUE(log.contains("redirects"));
}

TEST_F(HttpHandlerTest, refusesARedirectToAnotherScheme) {
    CannedHttpServer server("127.0.0.1", "HTTP/1.0 302 Found\r\nLocation: ftp://127.0.0.1/x\r\n\r\n");
    ASSERT_TRUE(server.ok());
    EXPECT_FALSE(httpFetch(server.base() + "/a").opened);
    // The ftp location names the same address, but the open fails without a second connection to
    // this server.
    EXPECT_EQ(server.connections(), 1);
}

TEST_F(HttpHandlerTest, answersAServerChallengeWithTypedCredentials) {
    const std::string expected = "Basic " + base64("user:pw");
    CannedHttpServer server("127.0.0.1", [&](int, const std::string& request) {
        // The server decides by the header alone and not by the request's number, so a wrong
        // encoding would show up as a second challenge.
        if (requestHeader(request, "Authorization") == expected) return CannedHttpServer::Reply{kOk5};
        return CannedHttpServer::Reply{"HTTP/1.0 401 No\r\nWWW-Authenticate: Basic realm=\"r\"\r\n\r\n"};
    });
    ASSERT_TRUE(server.ok());
    // Kept outside httpFetch, because the second fetch below must meet the same handler.
    FUrl url(httpText16(server.base() + "/a.txt").text16());
    HttpFetched got = httpFetch(url);
    EXPECT_TRUE(got.opened);
    EXPECT_EQ(got.body, "hello");
    EXPECT_EQ(calls.count.load(), 1);
    EXPECT_EQ(calls.title, "Authentication needed");
    ASSERT_EQ(server.requests().size(), 2u);
    // Credentials are not offered before the server asks for them.
    EXPECT_EQ(requestHeader(server.requests()[0], "Authorization"), "");
    EXPECT_EQ(requestHeader(server.requests()[1], "Authorization"), expected);
    // The credentials stay with the handler: the next open sends them at once.
    EXPECT_TRUE(httpFetch(url).opened);
    EXPECT_EQ(calls.count.load(), 1);
    // This is the third request: the repeated open needs neither a challenge nor a question.
    EXPECT_EQ(requestHeader(server.requests().back(), "Authorization"), expected);
    // The password is only two letters long, so any log text that happens to contain "pw" fails
    // this check as well.
    EXPECT_FALSE(log.contains("pw"));
}

TEST_F(HttpHandlerTest, givesUpAfterTwoRefusedCredentialsOrACancelledDialog) {
    // The server refuses everything, whatever credentials it gets.
    const char* reply = "HTTP/1.0 401 No\r\nWWW-Authenticate: Basic\r\n\r\n";
    {
        CannedHttpServer server("127.0.0.1", reply);
        ASSERT_TRUE(server.ok());
        EXPECT_FALSE(httpFetch(server.base() + "/a").opened);
        EXPECT_EQ(calls.count.load(), FUrlHttpHandler::kMaxChallenges);
        // With a bound of two challenges this makes three connections: one bare request and two
        // with typed credentials. The third 401 no longer leads to a question.
        EXPECT_EQ(server.connections(), 1 + FUrlHttpHandler::kMaxChallenges);
    }
    // The counter runs on through the whole test, so it must be cleared before the cancelled case
    // is counted.
    calls.count = 0;
    calls.answer = false;
    {
        CannedHttpServer server("127.0.0.1", reply);
        ASSERT_TRUE(server.ok());
        EXPECT_FALSE(httpFetch(server.base() + "/a").opened);
        EXPECT_EQ(calls.count.load(), 1);
        // A cancelled question ends the open at once, without repeating the request.
        EXPECT_EQ(server.connections(), 1);
    }
    // Without an installed dialog the question is cancelled.
    setCredentialsHook(nullptr);
    {
        CannedHttpServer server("127.0.0.1", reply);
        ASSERT_TRUE(server.ok());
        EXPECT_FALSE(httpFetch(server.base() + "/a").opened);
        EXPECT_EQ(server.connections(), 1);
    }
}

TEST_F(HttpHandlerTest, sendsNoCredentialsAfterARedirectToAnotherHost) {
    CannedHttpServer other("127.0.0.2", kOk5);
    ASSERT_TRUE(other.ok());
    const std::string moved = "HTTP/1.0 302 Found\r\nLocation: " + other.base() + "/b.txt\r\n\r\n";
    CannedHttpServer first("127.0.0.1", [&](int, const std::string& request) {
        // Redirects only after the credentials have arrived, so the handler certainly holds some
        // when it turns to the other host.
        if (!requestHeader(request, "Authorization").empty()) return CannedHttpServer::Reply{moved};
        return CannedHttpServer::Reply{"HTTP/1.0 401 No\r\nWWW-Authenticate: Basic\r\n\r\n"};
    });
    ASSERT_TRUE(first.ok());
    EXPECT_TRUE(httpFetch(first.base() + "/a.txt").opened);
    EXPECT_EQ(first.connections(), 2);
    ASSERT_EQ(other.requests().size(), 1u);
    EXPECT_EQ(requestHeader(other.requests()[0], "Authorization"), "");
}

TEST_F(HttpHandlerTest, answersAProxyChallengeWithTheStoredProxyPassword) {
    ASSERT_TRUE(FUrlHttpHandler::setProxyPassword(String(u"proxy-secret")));
    struct stat info {};
    ASSERT_EQ(::stat(keyFile().c_str(), &info), 0);
    // The mask drops the file type bits. The key file must be readable and writable by its owner
    // alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Joins the two sources: the user name comes from the settings, the password from the key
    // file.
    const std::string expected = "Basic " + base64("puser:proxy-secret");
    CannedHttpServer proxy("127.0.0.1", [&](int, const std::string& request) {
        if (requestHeader(request, "Proxy-Authorization") == expected) return CannedHttpServer::Reply{kOk5};
        return CannedHttpServer::Reply{"HTTP/1.0 407 Proxy\r\nProxy-Authenticate: Basic realm=\"p\"\r\n\r\n"};
    });
    ASSERT_TRUE(proxy.ok());
    proxySettings(proxy, u"puser");
    // Nothing has to listen on this address, because the proxy answers in its place.
    HttpFetched got = httpFetch("http://127.0.0.2:81/x.txt");
    EXPECT_TRUE(got.opened);
    EXPECT_EQ(got.body, "hello");
    ASSERT_EQ(proxy.requests().size(), 2u);
    // A proxy gets the absolute URL in the request line, where a direct request has only the path.
    EXPECT_EQ(requestLine(proxy.requests()[0]), "GET http://127.0.0.2:81/x.txt HTTP/1.0");
    EXPECT_EQ(requestHeader(proxy.requests()[0], "Proxy-Authorization"), "");
    EXPECT_EQ(requestHeader(proxy.requests()[1], "Proxy-Authorization"), expected);
    EXPECT_FALSE(log.contains("proxy-secret"));
}

TEST_F(HttpHandlerTest, givesUpAfterTwoProxyChallenges) {
    CannedHttpServer proxy("127.0.0.1", "HTTP/1.0 407 Proxy\r\nProxy-Authenticate: Basic\r\n\r\n");
    ASSERT_TRUE(proxy.ok());
    proxySettings(proxy, u"puser");
    EXPECT_FALSE(httpFetch("http://127.0.0.2/x.txt").opened);
    // Proxy challenges have the same bound as server challenges: one bare request and two retries.
    EXPECT_EQ(proxy.connections(), 1 + FUrlHttpHandler::kMaxChallenges);
}

TEST_F(HttpHandlerTest, movesAProxyPasswordOutOfTheSettingsOnce) {
    CannedHttpServer proxy("127.0.0.1", [&](int index, const std::string&) {
        // The second request succeeds whatever it carries, so the proof that the right password
        // was sent is the header check at the end.
        if (index == 0)
            return CannedHttpServer::Reply{"HTTP/1.0 407 Proxy\r\nProxy-Authenticate: Basic\r\n\r\n"};
        return CannedHttpServer::Reply{kOk5};
    });
    ASSERT_TRUE(proxy.ok());
    FDefaults& group = proxySettings(proxy, u"puser");
    group.setString(FUrlHttpHandler::kProxyPasswd, u"old-secret");
    EXPECT_TRUE(httpFetch("http://127.0.0.2/x.txt").opened);
    // A single open does it all: the password leaves the settings, goes into the key file with
    // mode 0600 and answers the challenge of that same open.
    EXPECT_FALSE(group.contains(FUrlHttpHandler::kProxyPasswd));
    struct stat info {};
    ASSERT_EQ(::stat(keyFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(proxy.requests().size(), 2u);
    EXPECT_EQ(requestHeader(proxy.requests()[1], "Proxy-Authorization"),
              "Basic " + base64("puser:old-secret"));
    EXPECT_FALSE(log.contains("old-secret"));
}

TEST_F(HttpHandlerTest, refusesHostTextsWithBlanksOrControlCharacters) {
    CannedHttpServer server("127.0.0.1", kOk5);
    ASSERT_TRUE(server.ok());
    // A blank, a line break that would add a header, a control character and an empty host.
    const char16* hosts[] = {u"127.0.0.1 x", u"127.0.0.1\r\nX: y", u"127.0.0.1\u0001", u""};
    for (const char16* host : hosts) {
        FUrl url(u"http", u"", uint16(server.port()), u"a");
        url.setParts(u"http", host, server.port(), u"a");
        EXPECT_FALSE(httpFetch(url).opened);
    }
    // The URL itself is valid now and only the proxy host is bad. The server is also the URL's
    // target, so the zero connections below show that the handler doesn't fall back to a direct
    // connection either.
    FDefaults& group = proxySettings(server, u"puser");
    group.setString(FUrlHttpHandler::kProxyHost, u"127.0.0.1\r\nX-Injected: 1");
    EXPECT_FALSE(httpFetch(server.base() + "/a").opened);
    EXPECT_EQ(server.connections(), 0);
    // The log names the setting, so a user can find the value that was refused.
    EXPECT_TRUE(log.contains(FUrlHttpHandler::kProxyHost));
}

// On a worker thread the question goes to the main thread through the messenger.
TEST_F(HttpHandlerTest, asksFromAWorkerThroughTheMainThread) {
    const std::string expected = "Basic " + base64("user:pw");
    CannedHttpServer server("127.0.0.1", [&](int, const std::string& request) {
        if (requestHeader(request, "Authorization") == expected) return CannedHttpServer::Reply{kOk5};
        return CannedHttpServer::Reply{"HTTP/1.0 401 No\r\nWWW-Authenticate: Basic\r\n\r\n"};
    });
    ASSERT_TRUE(server.ok());
    FUrl url(httpText16(server.base() + "/a.txt").text16());
    // The handler is created here on the main thread, so the worker only opens it.
    ASSERT_TRUE(url.getHandler());
    // -1 while the worker is still opening, then 0 for failure or 1 for success.
    std::atomic<int> result{-1};
    std::thread worker([&] { result = url.peekHandler()->open() ? 1 : 0; });
    // The worker's open waits for an answer that only dispatchMessages() on this thread can bring.
    // Joining first would leave both threads waiting for each other.
    EXPECT_TRUE(waitFor([&] {
        FMessenger::instance()->dispatchMessages();
        return result.load() >= 0;
    }));
    worker.join();
    EXPECT_EQ(result.load(), 1);
    EXPECT_EQ(calls.count.load(), 1);
    url.peekHandler()->close();
}

// The settings pool has no lock and belongs to the main thread: a worker's open uses the proxy
// settings the main thread read last, while the main thread goes on changing the pool.
TEST_F(HttpHandlerTest, aWorkerNeverReadsTheSettingsPool) {
    CannedHttpServer proxy("127.0.0.1", kOk5);
    ASSERT_TRUE(proxy.ok());
    proxySettings(proxy, u"puser");
    // A main-thread open reads the group and publishes it.
    EXPECT_TRUE(httpFetch("http://127.0.0.2:81/x.txt").opened);
    FDefaultPool::instance()->removeDefaults(FUrlHttpHandler::kSettingsGroup);

    FUrl url(u"http://127.0.0.2:81/y.txt");
    ASSERT_TRUE(url.getHandler());
    FUrlHandler* handler = url.peekHandler();
    std::atomic<int> opened{0};
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        // Several opens in a row give the two threads more chances to overlap.
        for (int i = 0; i < 5; i++) {
            if (handler->open()) opened++;
            handler->close();
        }
        finished = true;
    });
    // Meanwhile the main thread rewrites the pool.
    EXPECT_TRUE(waitFor([&] {
        FDefaults* group = FDefaultPool::instance()->getDefaults(FUrlHttpHandler::kSettingsGroup);
        // Neither value is the published host: the first would be refused for its blank, the
        // second isn't the proxy's address. Reading either would cost the worker an open.
        group->setString(FUrlHttpHandler::kProxyHost, "127.0.0.1 x");
        group->setString(FUrlHttpHandler::kProxyHost, u"127.0.0.3");
        FDefaultPool::instance()->removeDefaults(FUrlHttpHandler::kSettingsGroup);
        return finished.load();
    }));
    worker.join();
    EXPECT_EQ(opened.load(), 5);
    std::vector<std::string> requests = proxy.requests();
    // One request from the main thread's open and five from the worker, all through the proxy.
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requestLine(requests.back()), "GET http://127.0.0.2:81/y.txt HTTP/1.0");
}

TEST_F(HttpHandlerTest, endsTheWaitForTheDialogOnAbort) {
    CannedHttpServer server("127.0.0.1", "HTTP/1.0 401 No\r\nWWW-Authenticate: Basic\r\n\r\n");
    ASSERT_TRUE(server.ok());
    FUrl url(httpText16(server.base() + "/a.txt").text16());
    ASSERT_TRUE(url.getHandler());
    FUrlHandler* handler = url.peekHandler();
    std::atomic<int> result{-1};
    std::thread worker([&] { result = handler->open() ? 1 : 0; });
    // Nothing is dispatched, so the worker waits for the dialog until the abort.
    EXPECT_TRUE(waitFor([&] { return FMessenger::instance()->isMessagePending(handler); }));
    handler->abort();
    EXPECT_TRUE(waitFor([&] { return result.load() >= 0; }));
    worker.join();
    EXPECT_EQ(result.load(), 0);
    // The abort must also withdraw the question. Left in the queue, it could be dispatched after
    // the handler is gone.
    EXPECT_FALSE(FMessenger::instance()->isMessagePending(handler));
    EXPECT_EQ(calls.count.load(), 0);
}

TEST_F(HttpHandlerTest, fetchesAFileFromPythonsServerUnchanged) {
    // A missing Python fails the test instead of skipping it.
    ASSERT_TRUE(toolInstalled("python3"));
    std::string bytes;
    // Seven is odd, so each full run of 256 bytes holds every byte value, NUL, CR and LF included.
    // The term i / 256 shifts each run by one: byte 0 is 0 and byte 256 is 1. Lost or swapped
    // blocks therefore show, and the size needs at least 18 reads of the 4096-byte buffer.
    for (int i = 0; i < 70000; i++) bytes.push_back(static_cast<char>((i * 7 + i / 256) & 0xFF));
    temp.writeFile("data.bin", bytes);
    // Port 0 lets the system choose a free port, which is read from the server's output after the
    // text "port ". The option -u keeps Python from holding that line back in a buffer.
    ServerTool python({"python3", "-u", "-m", "http.server", "--bind", "127.0.0.1", "0"}, temp.native,
                      "port ");
    ASSERT_TRUE(python.ok()) << python.output();
    HttpFetched got = httpFetch("http://127.0.0.1:" + std::to_string(python.port()) + "/data.bin");
    EXPECT_TRUE(got.opened);
    EXPECT_EQ(got.size, int64(bytes.size()));
    // Not EXPECT_EQ, which would print both 70000-byte strings on a mismatch.
    EXPECT_TRUE(got.body == bytes);
}

} // namespace
