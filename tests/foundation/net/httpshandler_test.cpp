// https through `openssl s_server` with certificates of a test CA that $SSL_CERT_FILE names:
// a verified fetch, certificates that must fail (not trusted, made for another address, made for
// another name) with the reason in the log, a refused redirect to http, a verified name through
// a replaced resolver, and https through a canned proxy with CONNECT.
#include "sequencer/foundation/net/furlhttphandler.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/net/furl.h"
#include "sequencer/foundation/net/nresolver.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/foundation/streams/fstream.h"
#include "tests/foundation/net/httptestservers.h"
#include "tests/support/diaglogcapture.h"
#include "tests/support/outsidetool.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Shared by the replaced resolver, the DNS entry of the "named" certificate and the URL that is
// fetched by name, so the three cannot drift apart.
constexpr char8 kTestName[] = "tolvane.test";

// FUrl takes UTF-16 text while the tests build their URLs as UTF-8.
String httpsText16(const std::string& utf8Text) {
    String text;
    text.fromUTF8(utf8Text.c_str());
    return text;
}

struct HttpsFetched {
    bool opened = false;
    std::string body;
};

// Opens the URL and reads its body to the end. A URL without a handler and a failed open both
// return opened == false with an empty body, so a test that needs the reason has to look in the
// log.
HttpsFetched httpsFetch(const std::string& text) {
    HttpsFetched result;
    FUrl url(httpsText16(text).text16());
    if (!url.getHandler()) return result;
    // The handler is reached through url and not released here, so it is used only while url is in
    // scope.
    FUrlHandler* handler = url.peekHandler();
    result.opened = handler->open();
    if (result.opened) {
        char buffer[4096];
        for (;;) {
            int64 got = handler->getStream()->readRaw(buffer, sizeof buffer);
            // A read of 0 or less is the end of the stream. The size test keeps a server that
            // never stops from holding the test for ever: it lets a body of exactly 1048576 bytes
            // take one more read, so at most 1052672 bytes are kept.
            if (got <= 0 || result.body.size() > (1u << 20)) break;
            result.body.append(buffer, size_t(got));
        }
        handler->close();
    }
    return result;
}

bool testNameResolver(NNameQuery& query) {
    if (query.reverse || !query.host || std::strcmp(query.host, kTestName) != 0) return false;
    return parseDottedAddress("127.0.0.1", query.address);
}

// The certificates, made once for the whole suite.
class Certificates {
public:
    // Without a temporary folder or an installed openssl this leaves made false and error empty;
    // after a failed openssl run, error holds what the program printed.
    Certificates() {
        if (!temp.ok() || !isToolInstalled("openssl")) return;
        // The CA must come first, because makeSigned reads ca.pem and ca.key. The chain stops at
        // the first failure, so made is true only when all five pairs of key and certificate
        // exist.
        made = makeSelfSigned("ca", "/CN=Tolvane Test CA", "") &&
               makeSigned("server", "subjectAltName=IP:127.0.0.1") &&
               makeSigned("other", "subjectAltName=IP:127.0.0.2") &&
               makeSigned("named", std::string("subjectAltName=DNS:") + kTestName) &&
               makeSelfSigned("untrusted", "/CN=127.0.0.1", "subjectAltName=IP:127.0.0.1");
    }
    bool made = false;
    std::string error;
    // Holds the keys and certificates, so the servers and $SSL_CERT_FILE can use them only while
    // this object lives.
    TempFolder temp{"httpscerts"};

private:
    // Exit code 0 counts as success. The output of a failed run is added to error, which SetUp
    // prints when made is false.
    bool run(const std::vector<std::string>& argv) {
        ToolRun result = runTool(argv);
        if (result.exitCode == 0) return true;
        error += result.output;
        return false;
    }
    // The arguments common to both kinds of certificate: a fresh P-256 key and, through -x509, a
    // certificate instead of a signing request, valid for two days. With -nodes the key has no
    // passphrase, so s_server can load it without a prompt. The name "server" gives server.key and
    // server.pem in the temporary folder.
    std::vector<std::string> newKey(const std::string& name) {
        return {"openssl",
                "req",
                "-x509",
                "-newkey",
                "ec",
                "-pkeyopt",
                "ec_paramgen_curve:prime256v1",
                "-nodes",
                "-days",
                "2",
                "-keyout",
                temp.nativeOf(name + ".key"),
                "-out",
                temp.nativeOf(name + ".pem")};
    }
    // Signs the certificate with its own new key. An empty extension leaves -addext out
    // altogether, as for the CA.
    bool makeSelfSigned(const std::string& name, const std::string& subject, const std::string& extension) {
        std::vector<std::string> argv = newKey(name);
        argv.insert(argv.end(), {"-subj", subject});
        if (!extension.empty()) argv.insert(argv.end(), {"-addext", extension});
        return run(argv);
    }
    // Adds -CA and -CAkey, which make openssl sign with the test CA's key instead of the new one.
    // The subject is the same for each of these certificates and holds neither an address nor
    // kTestName, so it is the subjectAltName in extension that decides what a certificate is good
    // for.
    bool makeSigned(const std::string& name, const std::string& extension) {
        std::vector<std::string> argv = newKey(name);
        argv.insert(argv.end(), {"-subj", "/CN=Tolvane Test Server", "-addext", extension, "-CA",
                                 temp.nativeOf("ca.pem"), "-CAkey", temp.nativeOf("ca.key")});
        return run(argv);
    }
};

// Set before the first test of the suite and deleted after the last, so that openssl does not make
// five new keys for each test.
Certificates* certificates = nullptr;

// Gives each test its own site folder, settings folder, environment and log, while the
// certificates are shared by the suite.
class HttpsHandlerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { certificates = new Certificates; }
    static void TearDownTestSuite() {
        delete certificates;
        certificates = nullptr;
    }
    void SetUp() override {
        // Checked first, since a missing openssl would otherwise show up only as certificates that
        // were not made, with no text to explain it. A failed assertion in SetUp skips the test
        // body.
        ASSERT_TRUE(toolInstalled("openssl"));
        ASSERT_TRUE(certificates->made) << certificates->error;
        ASSERT_TRUE(site.ok());
        FUrlHttpHandler::registerSchemes();
        site.writeFile("page.txt", content);
        // OpenSSL takes its trusted certificates from the file this variable names, so the test CA
        // is trusted and the "untrusted" certificate, which is not in that file, is not.
        trust.set(certificates->temp.nativeOf("ca.pem").c_str());
        ASSERT_TRUE(settings.ok());
        // Settings and the proxy password go below a temporary folder instead of the user's own
        // configuration.
        config.set(settings.native.c_str());
        FNPath::setApplicationFolderNames(u"Tolvane", u"Https Test");
    }
    void TearDown() override {
        // Drops the proxy settings that a test made; otherwise the next test would try to go
        // through a proxy that is gone. This runs even when an assertion ended the test early.
        FDefaultPool::instance()->removeDefaults(FUrlHttpHandler::kSettingsGroup);
        FNPath::setApplicationFolderNames(nullptr, nullptr);
    }

    // s_server serving the site folder with the named certificate; mode "-WWW" or "-HTTP".
    std::unique_ptr<ServerTool> serve(const std::string& certificate, const char* mode = "-WWW") {
        return std::make_unique<ServerTool>(
            std::vector<std::string>{"openssl", "s_server", "-accept", "127.0.0.1:0", mode, "-cert",
                                     certificates->temp.nativeOf(certificate + ".pem"), "-key",
                                     certificates->temp.nativeOf(certificate + ".key")},
            site.native, "ACCEPT 127.0.0.1:");
    }

    // 12 + 3000 + 5 = 3017 bytes. The last line shows that the body was not cut off.
    const std::string content = std::string("secret page\n") + std::string(3000, 'x') + "\nend\n";
    TempFolder site{"httpssite"};
    TempFolder settings{"httpssettings"};
    ScopedEnv trust{"SSL_CERT_FILE", nullptr};
    ScopedEnv config{"XDG_CONFIG_HOME", nullptr};
    DiagLogCapture log;
};

TEST_F(HttpsHandlerTest, fetchesAFileOverVerifiedTls) {
    auto server = serve("server");
    ASSERT_TRUE(server->ok()) << server->output();
    HttpsFetched got = httpsFetch("https://127.0.0.1:" + std::to_string(server->port()) + "/page.txt");
    EXPECT_TRUE(got.opened);
    // Compared inside EXPECT_TRUE so that a failure does not print thousands of characters.
    EXPECT_TRUE(got.body == content);
}

TEST_F(HttpsHandlerTest, refusesCertificatesThatDoNotVerify) {
    const struct {
        const char* certificate;
        const char* reason;
    } cases[] = {
        {"untrusted", "self-signed certificate"},
        {"other", "IP address mismatch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.certificate);
        // Without this, a reason logged for the previous case could satisfy the check of this one.
        log.clear();
        auto server = serve(c.certificate);
        ASSERT_TRUE(server->ok()) << server->output();
        EXPECT_FALSE(httpsFetch("https://127.0.0.1:" + std::to_string(server->port()) + "/page.txt").opened);
        EXPECT_TRUE(log.contains(c.reason)) << testing::PrintToString(log.lines());
    }
}

TEST_F(HttpsHandlerTest, checksAHostNameAndSendsItAsServerName) {
    NResolverFunction previous = setNameResolver(&testNameResolver);
    auto server = serve("named");
    ASSERT_TRUE(server->ok()) << server->output();
    const std::string port = std::to_string(server->port());
    HttpsFetched got = httpsFetch(std::string("https://") + kTestName + ":" + port + "/page.txt");
    EXPECT_TRUE(got.opened);
    EXPECT_TRUE(got.body == content);
    // The same certificate does not name the address.
    log.clear();
    EXPECT_FALSE(httpsFetch("https://127.0.0.1:" + port + "/page.txt").opened);
    EXPECT_TRUE(log.contains("IP address mismatch")) << testing::PrintToString(log.lines());
    setNameResolver(previous);
}

// A server that answers inside TLS, then writes bytes outside any record on the raw connection:
// once TLS is broken the stream must end, not hand those bytes on as if they were the body.
TEST_F(HttpsHandlerTest, neverReadsPastABrokenTlsConnectionInTheClear) {
    ASSERT_TRUE(toolInstalled("python3"));
    // The script reads the request up to its blank line, answers "first" inside TLS, then writes
    // straight to the descriptor, past the TLS layer. The response has no Content-Length, so
    // nothing but the end of the stream tells the client where the body stops. The dot after the
    // port is the non-digit that ServerTool needs to know the number is complete.
    const char* script = "import os, socket, ssl, sys\n"
                         "context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
                         "context.load_cert_chain(sys.argv[1], sys.argv[2])\n"
                         "listener = socket.socket()\n"
                         "listener.bind(('127.0.0.1', 0))\n"
                         "listener.listen(1)\n"
                         "print('PORT %d.' % listener.getsockname()[1], flush=True)\n"
                         "connection, _ = listener.accept()\n"
                         "tls = context.wrap_socket(connection, server_side=True)\n"
                         "request = b''\n"
                         "while b'\\r\\n\\r\\n' not in request:\n"
                         "    request += tls.recv(4096)\n"
                         "tls.sendall(b'HTTP/1.0 200 OK\\r\\n\\r\\nfirst')\n"
                         "os.write(tls.fileno(), b'plain text after the end of tls')\n"
                         "tls.close()\n";
    // With -c the two paths after the script become sys.argv[1] and sys.argv[2], the certificate
    // and its key.
    ServerTool server({"python3", "-u", "-c", script, certificates->temp.nativeOf("server.pem"),
                       certificates->temp.nativeOf("server.key")},
                      site.native, "PORT ");
    ASSERT_TRUE(server.ok()) << server.output();
    // httpsFetch stops at the first end of the stream, and this test has to read beyond it, so it
    // drives the handler itself.
    FUrl url(httpsText16("https://127.0.0.1:" + std::to_string(server.port()) + "/page.txt").text16());
    ASSERT_TRUE(url.getHandler());
    FUrlHandler* handler = url.peekHandler();
    ASSERT_TRUE(handler->open());
    std::string body;
    char buffer[4096];
    // Reads on after the first end too: a later read must not fall back to the raw connection.
    for (int i = 0; i < 4; i++) {
        int64 got = handler->getStream()->readRaw(buffer, sizeof buffer);
        if (got > 0) body.append(buffer, size_t(got));
    }
    EXPECT_EQ(body, "first");
    // Writing must not fall back to the raw connection either: none of the 18 bytes of this
    // request may be accepted.
    EXPECT_EQ(handler->getStream()->writeRaw("GET / HTTP/1.0\r\n\r\n", 18), 0);
    handler->close();
}

TEST_F(HttpsHandlerTest, refusesARedirectFromHttpsToHttp) {
    // Would answer 200 if the redirect were followed, so a failed open together with a count of 0
    // connections shows that the client never went there.
    CannedHttpServer plain("127.0.0.1", "HTTP/1.0 200 OK\r\n\r\nplain");
    ASSERT_TRUE(plain.ok());
    // The file is the whole response, as -HTTP requires; the Location names the plain server's own
    // port.
    site.writeFile("moved.txt", "HTTP/1.0 302 Found\r\nLocation: " + plain.base() + "/page.txt\r\n\r\n");
    auto server = serve("server", "-HTTP");
    ASSERT_TRUE(server->ok()) << server->output();
    EXPECT_FALSE(httpsFetch("https://127.0.0.1:" + std::to_string(server->port()) + "/moved.txt").opened);
    EXPECT_EQ(plain.connections(), 0);
    EXPECT_TRUE(log.contains("https to http"));
}

TEST_F(HttpsHandlerTest, goesThroughAProxyWithConnect) {
    auto server = serve("server");
    ASSERT_TRUE(server->ok()) << server->output();
    // The responder captures this by reference and runs on the proxy's thread. Declared before
    // proxy, it is still alive when the proxy's destructor joins that thread.
    const int serverPort = server->port();
    ASSERT_TRUE(FUrlHttpHandler::setProxyPassword(String(u"tunnel-secret")));
    // The first connection is asked for credentials and then ended; the second is accepted and
    // relayed to the TLS server. Both answers are needed to see the client come back with its
    // password.
    CannedHttpServer proxy("127.0.0.1", [&](int index, const std::string&) {
        if (index == 0)
            return CannedHttpServer::Reply{
                "HTTP/1.0 407 Proxy\r\nProxy-Authenticate: Basic realm=\"p\"\r\n\r\n"};
        return CannedHttpServer::Reply{"HTTP/1.0 200 Connection established\r\n\r\n", serverPort};
    });
    ASSERT_TRUE(proxy.ok());
    FDefaults* group = FDefaultPool::instance()->getDefaults(FUrlHttpHandler::kSettingsGroup);
    // Read when the fetch opens its connection, so the settings have to be in place before
    // httpsFetch.
    group->setInt(FUrlHttpHandler::kUseProxy, int32(1));
    group->setString(FUrlHttpHandler::kProxyHost, u"127.0.0.1");
    group->setInt(FUrlHttpHandler::kProxyPort, int32(proxy.port()));
    group->setString(FUrlHttpHandler::kProxyUser, u"puser");

    HttpsFetched got = httpsFetch("https://127.0.0.1:" + std::to_string(serverPort) + "/page.txt");
    EXPECT_TRUE(got.opened);
    EXPECT_TRUE(got.body == content);
    std::vector<std::string> requests = proxy.requests();
    // Fatal, because the checks below index both requests.
    ASSERT_EQ(requests.size(), 2u);
    const std::string authority = "127.0.0.1:" + std::to_string(serverPort);
    for (const std::string& request : requests) {
        EXPECT_EQ(request.substr(0, request.find("\r\n")), "CONNECT " + authority + " HTTP/1.0");
        // The proxy sees the host and port only, never the request inside the tunnel.
        EXPECT_EQ(request.find("page.txt"), std::string::npos);
    }
    String pair("puser:tunnel-secret");
    pair.encodeBase64();
    // Credentials may be sent only after the proxy has asked for them, so the first request must
    // carry none.
    EXPECT_EQ(requestHeader(requests[0], "Proxy-Authorization"), "");
    EXPECT_EQ(requestHeader(requests[1], "Proxy-Authorization"), std::string("Basic ") + pair.text8());
}

} // namespace
