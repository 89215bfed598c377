#include "sequencer/foundation/net/furlhttphandler.h"

#include "sequencer/base/objects/diaglog.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/foundation/compression/fencryptionkey.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/net/credentialshook.h"
#include "sequencer/foundation/net/furl.h"
#include "sequencer/foundation/net/furlstream.h"
#include "sequencer/foundation/net/nsocket.h"
#include "sequencer/foundation/net/ntlssession.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>

CMOBJECT_REGISTER_ABSTRACT(FUrlHttpHandler, FUrlHandler, 0)
CMOBJECT_REGISTER_ABSTRACT(FUrlHttpsHandler, FUrlHttpHandler, 0)

namespace {

constexpr char8 kHttpLogArea[] = "FUrlHttpHandler";
constexpr char16 kProxyPasswordKey[] = u"HttpProxyPasswd";
constexpr char8 kAuthenticateMessage[] = "authenticate WWW";
constexpr char8 kUserAgentLine[] = "User-Agent: Tolvane HTTP URL Handler\r\n\r\n";
constexpr int32 kTcpProtocol = 6;
// How often a worker waiting for the credentials dialog looks for an abort or a shut-down.
constexpr int32 kDialogPollMilliseconds = 50;

bool onMainThread() {
    return gettid() == getpid();
}

// A host goes on the wire as ASCII: anything else, blanks and control characters above all,
// could change the request line or a header.
bool hostForWire(const ConstString& host, std::string& out) {
    out.clear();
    int32 length = host.length();
    if (length <= 0 || length > 255) return false;
    for (int32 i = 0; i < length; i++) {
        char16 c = host.getChar16(static_cast<uint32>(i));
        if (c <= 0x20 || c >= 0x7F) return false;
        out.push_back(static_cast<char8>(c));
    }
    return true;
}

std::string lowerAsciiText(const ConstString& text) {
    std::string out = utf16ToUtf8(text.text16(), text.length());
    for (char8& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char8>(c - 'A' + 'a');
    return out;
}

// The narrow form of text in the system code page, as the request carries it.
std::string narrow(const ConstString& text) {
    String copy(text);
    copy.toMultiByte();
    return std::string(copy.text8(), static_cast<size_t>(copy.length()));
}

// "Basic " and the Base64 of user ":" password; empty when there is nothing to send.
std::string basicCredentials(const ConstString& user, const ConstString& password) {
    String pair(user);
    pair.append(u":");
    pair.append(password);
    pair.toMultiByte();
    if (!pair.encodeBase64() || pair.isEmpty()) return std::string();
    return std::string("Basic ") + pair.text8();
}

// "scheme://host:port" in lower case: what typed credentials belong to.
String originOf(const FUrl& url) {
    std::string origin = lowerAsciiText(url.getProtocol()) + "://" + lowerAsciiText(url.getHost()) + ":" +
                         std::to_string(url.getPort());
    return String(origin.c_str());
}

bool loadProxyPassword(String& out) {
    FNPath folder;
    if (!KeyStore::getUserKeyFolder(folder, false)) return false;
    KeyStore store;
    store.loadFromFolder(folder);
    FEncryptionKey* key = store.findKey(ConstString(kProxyPasswordKey));
    if (!key || key->getLength() <= 0) return false;
    std::string bytes(reinterpret_cast<const char8*>(key->getData()), static_cast<size_t>(key->getLength()));
    if (!out.fromUTF8(bytes.c_str())) out.assign(bytes.c_str());
    return true;
}

// Moves a "Proxy Passwd" left in the settings group into its key file and removes it from the
// group. The pool is the main thread's, so only the main thread writes it.
void migrateProxyPassword(FDefaults& group) {
    const char16* old = group.getString(FUrlHttpHandler::kProxyPasswd);
    if (!old || !onMainThread()) return;
    String value(old);
    if (FUrlHttpHandler::setProxyPassword(value)) {
        group.remove(FUrlHttpHandler::kProxyPasswd);
        diagLog(kHttpLogArea, "the proxy password was moved from the settings to its key file");
    } else {
        diagLog(kHttpLogArea, "the proxy password could not be moved from the settings to its key file");
    }
}

// The settings group as the main thread last read it. The settings pool has no lock and belongs
// to the main thread (even reading a text may convert it in place), so an `open` on a worker
// thread takes this copy instead of touching the pool.
struct SettingsCopy {
    bool useProxy = false;
    bool hasHost = false;
    std::u16string host;
    int64 port = 0;
    std::u16string user;
    bool hasOldPassword = false;
    std::u16string oldPassword;
};

std::mutex publishedLock;
SettingsCopy publishedSettings;

// Main thread only: reads the group (moving an old proxy password out of it first).
SettingsCopy readSettingsGroup() {
    SettingsCopy copy;
    FDefaultPool* pool = FDefaultPool::instance();
    FDefaults* group = pool ? pool->getDefaults(FUrlHttpHandler::kSettingsGroup, 0, false) : nullptr;
    if (!group) return copy;
    migrateProxyPassword(*group);
    copy.useProxy = group->getInt(FUrlHttpHandler::kUseProxy) != 0;
    if (const char16* text = group->getString(FUrlHttpHandler::kProxyHost)) {
        copy.hasHost = true;
        copy.host = text;
    }
    copy.port = group->getInt(FUrlHttpHandler::kProxyPort);
    if (const char16* text = group->getString(FUrlHttpHandler::kProxyUser)) copy.user = text;
    if (const char16* text = group->getString(FUrlHttpHandler::kProxyPasswd)) {
        // Not moved yet: the key file could not be written.
        copy.hasOldPassword = true;
        copy.oldPassword = text;
    }
    return copy;
}

// On the main thread the group itself, published for the workers; elsewhere the published copy.
SettingsCopy currentSettings() {
    if (!onMainThread()) {
        std::lock_guard<std::mutex> guard(publishedLock);
        return publishedSettings;
    }
    SettingsCopy copy = readSettingsGroup();
    std::lock_guard<std::mutex> guard(publishedLock);
    publishedSettings = copy;
    return copy;
}

bool reloadAfterLoad() {
    FUrlHttpHandler::reloadSettings();
    return true;
}

bool registerHttpSchemes() {
    FUrlHttpHandler::registerSchemes();
    FDefaultPool::addAfterLoadCallback(&reloadAfterLoad);
    FUrlHttpHandler::reloadSettings();
    return true;
}

bool registerHttpsScheme() {
    FUrlHttpHandler::registerSchemes();
    return true;
}

OneTimeProcedure httpHandlerProcedure(true, &registerHttpSchemes, "FUrlHttpHandler", 50);
OneTimeProcedure httpsHandlerProcedure(true, &registerHttpsScheme, "FUrlHttpsHandler", 50);

// The URL stream of an https request: once `startTls` was called, every read and write goes
// through the TLS session, whose records travel over the stream's socket. A session that failed
// or ended ends the stream: nothing is ever read or written in the clear after the handshake
// began (bytes outside any record would otherwise pass as the body).
class FUrlHttpsStream : public FUrlStream, private NTlsSession::Transport {
public:
    explicit FUrlHttpsStream(FUrl* url) : FUrlStream(url) {}

    bool startTls(const char8* host) {
        tlsStarted = true;
        return tls.connect(*this, host);
    }

    int64 readRaw(void* buffer, int64 length) override {
        if (!tlsStarted) return FUrlStream::readRaw(buffer, length);
        lastReadEnd = kReadComplete;
        if (length <= 0 || !buffer) return 0;
        auto* bytes = static_cast<uint8*>(buffer);
        int64 total = 0;
        while (total < length) {
            int32 piece = static_cast<int32>(std::min<int64>(length - total, 0x10000));
            int32 got = tls.read(bytes + total, piece);
            total += got;
            if (got < piece) break;
        }
        if (total < length && lastReadEnd == kReadComplete) lastReadEnd = kReadEndOfStream;
        byteCount += total;
        copyBytes(buffer, total);
        return total;
    }

    int64 writeRaw(const void* buffer, int64 length) override {
        if (!tlsStarted) return FUrlStream::writeRaw(buffer, length);
        if (length <= 0 || !buffer) return 0;
        auto* bytes = static_cast<const uint8*>(buffer);
        int64 total = 0;
        while (total < length) {
            int32 piece = static_cast<int32>(std::min<int64>(length - total, 0x10000));
            int32 sent = tls.write(bytes + total, piece);
            total += sent;
            if (sent < piece) break;
        }
        copyBytes(buffer, total);
        return total;
    }

    bool close() override {
        tls.shutdown();
        return FUrlStream::close();
    }

private:
    int32 receive(void* buffer, int32 length) override {
        if (!socket || isAborted()) {
            lastReadEnd = kReadClosed;
            return -1;
        }
        int32 got = socket->receiveWithin(buffer, length, readIdleTimeout > 0 ? readIdleTimeout : 0);
        if (got == -2)
            lastReadEnd = kReadTimedOut;
        else if (got < 0)
            lastReadEnd = isAborted() ? kReadClosed : kReadError;
        return got;
    }

    int32 send(const void* buffer, int32 length) override {
        if (!socket || isAborted()) return -1;
        auto* bytes = static_cast<const uint8*>(buffer);
        int32 total = 0;
        while (total < length) {
            int32 sent = socket->send(bytes + total, length - total);
            if (sent <= 0) break;
            total += sent;
        }
        return total > 0 ? total : -1;
    }

    NTlsSession tls;
    bool tlsStarted = false;
};

} // namespace

struct FUrlHttpHandler::ProxySettings {
    bool use = false;
    std::string host;
    uint16 port = 0;
    String user;
    String password;
};

struct FUrlHttpHandler::Limits {
    int32 redirects = 0;
    int32 proxyChallenges = 0;
    int32 wwwChallenges = 0;
};

FUrlHttpHandler::FUrlHttpHandler(FUrl* servedUrl) : FUrlHandler(servedUrl) {}

FUrlHttpHandler::~FUrlHttpHandler() {
    dropStream();
}

FUrlHandler* FUrlHttpHandler::create(FUrl& url) {
    return new FUrlHttpHandler(&url);
}

FUrlHandler* FUrlHttpsHandler::create(FUrl& url) {
    return new FUrlHttpsHandler(&url);
}

void FUrlHttpHandler::registerSchemes() {
    static std::once_flag once;
    std::call_once(once, [] {
        UrlHandlerRegistry::registerScheme(u"http", 80, &FUrlHttpHandler::create);
        UrlHandlerRegistry::registerScheme(u"https", 443, &FUrlHttpsHandler::create);
    });
}

void FUrlHttpHandler::reloadSettings() {
    if (onMainThread()) currentSettings();
}

bool FUrlHttpHandler::setProxyPassword(const ConstString& text) {
    FNPath folder;
    if (!KeyStore::getUserKeyFolder(folder, true)) return false;
    std::string bytes = utf16ToUtf8(text.text16(), text.length());
    FEncryptionKey key(bytes.data(), static_cast<int32>(bytes.size()));
    return KeyStore::saveKeyFile(folder, ConstString(kProxyPasswordKey), key);
}

void FUrlHttpHandler::takeStream(FUrlStream* newStream) {
    {
        std::lock_guard<std::mutex> guard(streamLock);
        setStream(newStream);
    }
    // The handler's own reference is the one setStream added.
    newStream->release();
}

bool FUrlHttpHandler::dropStream() {
    FStream* old = nullptr;
    {
        std::lock_guard<std::mutex> guard(streamLock);
        old = stream;
        stream = nullptr;
    }
    if (!old) return false;
    auto* urlStream = static_cast<FUrlStream*>(old);
    bool closed = urlStream->close();
    // A stream the handler lets go is no longer handed back to it.
    urlStream->setUrl(nullptr);
    old->release();
    return closed;
}

bool FUrlHttpHandler::close() {
    return dropStream();
}

void FUrlHttpHandler::abort() {
    aborted.store(true, std::memory_order_release);
    std::lock_guard<std::mutex> guard(streamLock);
    if (stream) static_cast<NStream*>(stream)->abort();
}

FStream* FUrlHttpHandler::getStream() {
    return stream;
}

bool FUrlHttpHandler::open() {
    if (stream) return true;
    aborted.store(false, std::memory_order_release);
    // Keeps this handler alive until open returns, whatever happens to its URL meanwhile.
    addRef();
    Limits limits;
    bool opened = false;
    for (;;) {
        Step step = fetch(limits);
        if (step == Step::kDone) {
            opened = true;
            break;
        }
        dropStream();
        if (step == Step::kFailed) break;
    }
    release();
    return opened;
}

HttpHeaderReader::Event FUrlHttpHandler::readHeaderEvent(FUrlStream& from, HttpHeaderReader& into) {
    for (;;) {
        char8 byte = 0;
        HttpHeaderReader::Event event = from.readRaw(&byte, 1) == 1 ? into.addByte(byte) : into.endOfInput();
        if (event != HttpHeaderReader::kNeedMore) return event;
    }
}

FUrlHttpHandler::Step FUrlHttpHandler::finishResponse(FUrlStream& from, HttpHeaderReader::Event event) {
    responseText.assign(reader.getResponseText().c_str());
    int32 status = reader.getStatus();
    bool failed = status >= 400 && status <= 599;
    if (event == HttpHeaderReader::kEndOfBlock) {
        contentLength = reader.getContentLength();
        return failed ? Step::kFailed : Step::kDone;
    }
    // The connection ended inside the header block: what arrived is the answer, unless the
    // read was cut short by a time limit, an abort or an error, or the status is an error.
    bool ended = from.getLastReadEnd() == NStream::kReadEndOfStream;
    if (!ended || failed || responseText.isEmpty()) return Step::kFailed;
    contentLength = reader.getContentLength();
    return Step::kDone;
}

FUrlHttpHandler::Step FUrlHttpHandler::fetch(Limits& limits) {
    if (aborted.load(std::memory_order_acquire) || !url) return Step::kFailed;
    responseText.assign("");
    reader.reset();
    contentLength = 0;

    std::string protocol = lowerAsciiText(url->getProtocol());
    bool secure = protocol == "https";
    if (!secure && protocol != "http") return Step::kFailed;
    std::string host;
    if (!hostForWire(url->getHost(), host)) {
        diagLog(kHttpLogArea,
                "request refused: the URL's host is empty or holds blanks or control characters");
        return Step::kFailed;
    }

    ProxySettings proxy;
    SettingsCopy settings = currentSettings();
    proxy.use = settings.useProxy;
    if (proxy.use) {
        if (!settings.hasHost || !hostForWire(ConstString(settings.host.c_str()), proxy.host)) {
            diagLog(kHttpLogArea,
                    "request refused: \"Proxy Host\" is empty or holds blanks or control characters");
            return Step::kFailed;
        }
        proxy.port = static_cast<uint16>(settings.port);
        proxy.user.assign(settings.user.c_str());
        if (!loadProxyPassword(proxy.password) && settings.hasOldPassword)
            proxy.password.assign(settings.oldPassword.c_str());
    }

    FUrlStream* connection = secure ? new FUrlHttpsStream(url) : new FUrlStream(url);
    connection->setReadTimeout(kNetHttpReadIdleTimeout);
    takeStream(connection);
    if (aborted.load(std::memory_order_acquire)) return Step::kFailed;
    const char8* targetHost = proxy.use ? proxy.host.c_str() : host.c_str();
    int32 targetPort = proxy.use ? proxy.port : url->getPort();
    if (!connection->open(targetHost, targetPort, kTcpProtocol)) return Step::kFailed;

    if (secure) {
        if (proxy.use) {
            Step tunnel = openTunnel(*connection, proxy, host, limits);
            if (tunnel != Step::kDone) return tunnel;
        }
        if (!static_cast<FUrlHttpsStream*>(connection)->startTls(host.c_str())) return Step::kFailed;
    }

    String file(url->getFile());
    FUrl::percentEncode(file, true);
    std::string request = "GET ";
    if (proxy.use && !secure) {
        request += protocol + "://" + host;
        if (url->getPort() != 0) request += ":" + std::to_string(url->getPort());
    }
    request += "/" + narrow(file) + " HTTP/1.0\r\n";
    request += "Host: " + host + "\r\n";
    if (proxy.use && !secure && proxyAuthentication == 1) {
        std::string credentials = basicCredentials(proxy.user, proxy.password);
        if (!credentials.empty()) request += "Proxy-Authorization: " + credentials + "\r\n";
    }
    if (wwwAuthentication == 1) {
        std::lock_guard<std::mutex> guard(credentialsLock);
        // Typed credentials belong to the scheme, host and port they were typed for.
        if (credentialsOrigin.compare(originOf(*url)) == 0) {
            std::string credentials = basicCredentials(user, password);
            if (!credentials.empty()) request += "Authorization: " + credentials + "\r\n";
        }
    }
    request += kUserAgentLine;
    if (connection->writeRaw(request.data(), static_cast<int64>(request.size())) !=
        static_cast<int64>(request.size()))
        return Step::kFailed;

    for (;;) {
        HttpHeaderReader::Event event = readHeaderEvent(*connection, reader);
        switch (event) {
        case HttpHeaderReader::kEndOfBlock:
        case HttpHeaderReader::kEndOfInput:
            return finishResponse(*connection, event);
        case HttpHeaderReader::kTooLarge:
            responseText.assign(reader.getResponseText().c_str());
            diagLog(kHttpLogArea, "response refused: a header line or the header block is too large");
            return Step::kFailed;
        case HttpHeaderReader::kRedirect:
            responseText.assign(reader.getResponseText().c_str());
            return followRedirect(secure, limits);
        case HttpHeaderReader::kProxyChallenge:
            // Only a proxy in use gets the proxy credentials; anyone else's 407 is an error.
            if (!proxy.use || secure) break;
            if (++limits.proxyChallenges > kMaxChallenges) {
                diagLog(kHttpLogArea, "request given up: the proxy refused its credentials");
                return Step::kFailed;
            }
            proxyAuthentication = 1;
            return Step::kAgain;
        case HttpHeaderReader::kWwwChallenge:
            if (++limits.wwwChallenges > kMaxChallenges) {
                diagLog(kHttpLogArea, "request given up: the server refused the credentials");
                return Step::kFailed;
            }
            wwwAuthentication = 1;
            dropStream();
            return askCredentials() ? Step::kAgain : Step::kFailed;
        case HttpHeaderReader::kNeedMore:
            break;
        }
    }
}

FUrlHttpHandler::Step FUrlHttpHandler::openTunnel(FUrlStream& through, const ProxySettings& proxy,
                                                  const std::string& host, Limits& limits) {
    std::string authority = host + ":" + std::to_string(url->getPort());
    std::string request = "CONNECT " + authority + " HTTP/1.0\r\nHost: " + authority + "\r\n";
    if (proxyAuthentication == 1) {
        std::string credentials = basicCredentials(proxy.user, proxy.password);
        if (!credentials.empty()) request += "Proxy-Authorization: " + credentials + "\r\n";
    }
    request += kUserAgentLine;
    if (through.writeRaw(request.data(), static_cast<int64>(request.size())) !=
        static_cast<int64>(request.size()))
        return Step::kFailed;

    HttpHeaderReader tunnel;
    for (;;) {
        HttpHeaderReader::Event event = readHeaderEvent(through, tunnel);
        if (event == HttpHeaderReader::kProxyChallenge) {
            if (++limits.proxyChallenges > kMaxChallenges) {
                diagLog(kHttpLogArea, "request given up: the proxy refused its credentials");
                return Step::kFailed;
            }
            proxyAuthentication = 1;
            return Step::kAgain;
        }
        if (event == HttpHeaderReader::kEndOfBlock) {
            int32 status = tunnel.getStatus();
            if (status >= 200 && status <= 299) return Step::kDone;
            responseText.assign(tunnel.getResponseText().c_str());
            diagLog(kHttpLogArea, "the proxy refused the tunnel with status %d", status);
            return Step::kFailed;
        }
        if (event == HttpHeaderReader::kEndOfInput || event == HttpHeaderReader::kTooLarge) {
            responseText.assign(tunnel.getResponseText().c_str());
            diagLog(kHttpLogArea, "the proxy gave no usable answer to the tunnel request");
            return Step::kFailed;
        }
    }
}

FUrlHttpHandler::Step FUrlHttpHandler::followRedirect(bool secure, Limits& limits) {
    if (++limits.redirects > kMaxRedirects) {
        diagLog(kHttpLogArea, "request given up after %d redirects", kMaxRedirects);
        return Step::kFailed;
    }
    std::string location = reader.getLocation();
    size_t fragment = location.find('#');
    if (fragment != std::string::npos) location.erase(fragment);

    // A Location without "://" is resolved against the current URL.
    std::string target;
    if (location.find("://") != std::string::npos) {
        target = location;
    } else {
        std::string scheme = utf16ToUtf8(url->getProtocol().text16(), url->getProtocol().length());
        if (location.compare(0, 2, "//") == 0) {
            target = scheme + ":" + location;
        } else {
            target = scheme + "://" + utf16ToUtf8(url->getHost().text16(), url->getHost().length());
            if (url->getPort() != 0) target += ":" + std::to_string(url->getPort());
            if (!location.empty() && location[0] == '/') {
                target += location;
            } else {
                std::string file = utf16ToUtf8(url->getFile().text16(), url->getFile().length());
                size_t query = file.find('?');
                if (query != std::string::npos) file.erase(query);
                size_t slash = file.rfind('/');
                target +=
                    "/" + (slash == std::string::npos ? std::string() : file.substr(0, slash + 1)) + location;
            }
        }
    }
    String text;
    if (!text.fromUTF8(target.c_str())) text.assign(target.c_str());
    FUrl next(text.text16());
    std::string protocol = lowerAsciiText(next.getProtocol());
    if (secure && protocol == "http") {
        diagLog(kHttpLogArea, "redirect from https to http refused");
        return Step::kFailed;
    }
    if (protocol != "http" && protocol != "https") {
        diagLog(kHttpLogArea, "redirect to another scheme refused");
        return Step::kFailed;
    }
    url->parseKeepingHandler(text.text16());
    return Step::kAgain;
}

bool FUrlHttpHandler::askCredentials() {
    if (!url) return false;
    String origin = originOf(*url);
    if (onMainThread()) {
        // The main thread cannot wait for its own message queue: ask directly.
        String typedUser;
        String typedPassword;
        {
            std::lock_guard<std::mutex> guard(credentialsLock);
            typedUser = user;
            typedPassword = password;
        }
        if (!askUserAndPassword(FUrl::getAuthenticationNeededText(), u"", typedUser, typedPassword))
            return false;
        std::lock_guard<std::mutex> guard(credentialsLock);
        user = typedUser;
        password = typedPassword;
        credentialsOrigin = origin;
        return true;
    }

    FMessenger* messenger = FMessenger::instance();
    if (!messenger) return false;
    dialogDone.reset();
    {
        std::lock_guard<std::mutex> guard(credentialsLock);
        dialogResult = 0;
    }
    messenger->postMessage(this, new FMessage(kAuthenticateMessage));
    while (!dialogDone.waitFor(kDialogPollMilliseconds)) {
        if (aborted.load(std::memory_order_acquire) || FMessenger::instance() != messenger) {
            messenger->cancelMessages(this);
            return false;
        }
    }
    std::lock_guard<std::mutex> guard(credentialsLock);
    if (dialogResult == 0) return false;
    credentialsOrigin = origin;
    return true;
}

int32 FUrlHttpHandler::handleMessage(FMessage* message) {
    if (!message || !message->isMessage(kAuthenticateMessage)) return 0;
    String typedUser;
    String typedPassword;
    {
        std::lock_guard<std::mutex> guard(credentialsLock);
        dialogResult = 0;
        typedUser = user;
        typedPassword = password;
    }
    bool confirmed = askUserAndPassword(FUrl::getAuthenticationNeededText(), u"", typedUser, typedPassword);
    {
        std::lock_guard<std::mutex> guard(credentialsLock);
        if (confirmed) {
            user = typedUser;
            password = typedPassword;
        }
        dialogResult = confirmed ? 1 : 0;
    }
    dialogDone.signal();
    return 1;
}
