/*
 * Takes URL text apart into protocol, host, port, file, user and password, and puts it together
 * again. These parts are the master data: the inherited folder, name and kind are derived from
 * them, so a method that edits protocol, host, port or file must run updatePath afterwards. The
 * handler is made on first need and belongs to one URL; replacing the parts as a whole drops it,
 * except in parseKeepingHandler. Opening runs through isOpenable, getHandler and the handler's
 * open, and ends with a stream reference for the caller.
 */
#include "sequencer/foundation/net/furl.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/textfunctions.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/net/furlhandler.h"
#include "sequencer/foundation/streams/fstream.h"

#include <cstring>
#include <string>

CMOBJECT_REGISTER(FUrl, FPath, 0)

namespace {

const char16 kSchemeSeparator[] = u"://";
const char16 kFileScheme[] = u"file";

// Plug-ins make an empty URL by the interface id and get it as that interface.
FUnknown* newUrlInterface() {
    // A caller who asked by this id uses the pointer as IUrl, so the cast must pick that base and
    // not the FPath one.
    return static_cast<IUrl*>(new FUrl);
}
MetaClass urlById(nullptr, &newUrlInterface, &IUrl::iid, nullptr);

FTranslatedString kAuthenticationNeeded = {WideLiteralCache::instance()->wideString("Authentication needed"),
                                           nullptr};

// A host name of the DNS is at most 253 characters; a longer text names nothing.
constexpr int32 kMaxHostLength = 255;

// The text of s from index on (all of it for index 0).
String tail(const String& s, int32 index) {
    String out;
    s.extract(out, static_cast<uint32>(index));
    return out;
}

String head(const String& s, int32 count) {
    String out;
    s.extract(out, 0, count);
    return out;
}

void trimEnd(String& text) {
    int32 end = text.length();
    while (end > 0) {
        char16 c = text.getChar16(static_cast<uint32>(end - 1));
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') break;
        --end;
    }
    if (end < text.length()) text.remove(static_cast<uint32>(end));
}

// A port is a decimal number from 0 to 65535; anything else is none (0).
uint16 parsePort(const String& text) {
    int32 length = text.length();
    // Five digits at most keep value at or below 99999, far from overflow. "00080" gives 80, while
    // "65536" and "000080" both give 0.
    if (length == 0 || length > 5) return 0;
    uint32 value = 0;
    for (int32 i = 0; i < length; ++i) {
        char16 c = text.getChar16(static_cast<uint32>(i));
        if (c < u'0' || c > u'9') return 0;
        value = value * 10 + static_cast<uint32>(c - u'0');
    }
    return value <= 0xFFFF ? static_cast<uint16>(value) : 0;
}

// "/", "?", "&" and "=" pass as well, so a whole path with its query keeps its structure when it
// is encoded.
bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::strchr("&+-./=?_~", c);
}

// A host that can go into a request: not too long, without blanks or control characters.
bool isCleanHost(const String& host) {
    if (host.length() > kMaxHostLength) return false;
    for (int32 i = 0; i < host.length(); ++i) {
        char16 c = host.getChar16(static_cast<uint32>(i));
        if (c <= u' ' || c == 0x7F) return false;
    }
    return true;
}

} // namespace

FUrl::FUrl() {
    // An empty URL needs its derived fields too: the folder becomes "://" and the kind kFolder.
    updatePath();
}

FUrl::FUrl(const char16* text) {
    parse(text);
}

// The port is taken as given, with 0 meaning none; no default is looked up here.
FUrl::FUrl(const char16* protocolText, const char16* hostText, uint16 portNumber, const char16* fileText,
           const char16* userText, const char16* passwordText)
    : protocol(protocolText ? protocolText : u""), host(hostText ? hostText : u""), port(portNumber),
      file(fileText ? fileText : u""), user(userText ? userText : u""),
      password(passwordText ? passwordText : u"") {
    trimEnd(host);
    trimEnd(file);
    updatePath();
}

FUrl::FUrl(const char16* protocolText, const char16* hostText, const char16* fileText)
    : protocol(protocolText ? protocolText : u""), host(hostText ? hostText : u""),
      file(fileText ? fileText : u"") {
    trimEnd(host);
    trimEnd(file);
    // Needs the protocol, and must precede updatePath because the folder text contains the port.
    applyDefaultPort();
    updatePath();
}

FUrl::FUrl(const FUrl& other) : FPath(other), IUrl() {
    assign(other);
}

FUrl::~FUrl() {
    dropHandler();
}

tresult FUrl::queryInterface(const TUID& iid, void** obj) {
    if (obj && iid == IUrl::iid) {
        addRef();
        *obj = static_cast<IUrl*>(this);
        return kResultOk;
    }
    return FPath::queryInterface(iid, obj);
}

CmObject* FUrl::clone() const {
    return new FUrl(*this);
}

// The handler may outlive this URL while others hold references to it, so it is detached before
// our reference goes; otherwise it would keep a pointer to a dead URL.
void FUrl::dropHandler() {
    if (!handler) return;
    handler->detachUrl();
    handler->release();
    handler = nullptr;
}

// Copies folder, name and kind instead of deriving them, so a name given through setName survives.
// Handlers are not shared: when the other URL has one, this URL asks the registry for its own, and
// may end up with none.
FUrl& FUrl::assign(const FUrl& other) {
    // Without this test, self-assignment would drop the handler and then find none to recreate.
    if (&other == this) return *this;
    folder = other.folder;
    name = other.name;
    kind = other.kind;
    protocol = other.protocol;
    host = other.host;
    port = other.port;
    file = other.file;
    user = other.user;
    password = other.password;
    dropHandler();
    if (other.handler) getHandler();
    return *this;
}

// Only the parts count, not the derived fields or the handler. Port 0 and an explicit 80 differ,
// even where 80 is the protocol's default.
bool FUrl::isEqual(const CmObject* other) const {
    if (!other || !other->isTypeOf("FUrl")) return false;
    auto* url = static_cast<const FUrl*>(other);
    return protocol.compare(url->protocol) == 0 && host.compare(url->host) == 0 && port == url->port &&
           file.compare(url->file) == 0 && user.compare(url->user) == 0 &&
           password.compare(url->password) == 0;
}

// The empty last record fills the password's place, because load reads user and password as a
// pair.
bool FUrl::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    return stream && stream->writeStringRecord(protocol) && stream->writeStringRecord(host) &&
           stream->writeInt16(static_cast<int16>(port)) && stream->writeStringRecord(file) &&
           stream->writeStringRecord(user) && stream->writeStringRecord(String());
}

bool FUrl::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    int16 storedPort = 0;
    if (!stream || !stream->readStringRecord(protocol) || !stream->readStringRecord(host) ||
        !stream->readInt16(storedPort) || !stream->readStringRecord(file))
        return false;
    // The cast undoes the one in save: port 65535 is stored as -1 and comes back as 65535.
    port = static_cast<uint16>(storedPort);
    user = String();
    password = String();
    // Data that ends after the file part is accepted and leaves both credentials empty; if
    // anything follows, both records must be readable.
    if (stream->remainingBytes() > 0 &&
        (!stream->readStringRecord(user) || !stream->readStringRecord(password)))
        return false;
    dropHandler();
    updatePath();
    return true;
}

bool FUrl::storeAttributes(FAttributes& attributes) {
    attributes.setString("Protocol", protocol);
    attributes.setString("Host", host);
    attributes.setInt("Port", port);
    if (!file.isEmpty()) attributes.setString("File", file);
    if (!user.isEmpty()) attributes.setString("User", user);
    return true;
}

bool FUrl::restoreAttributes(FAttributes& attributes) {
    // A missing key clears the part, so nothing of the previous URL remains. This also matches
    // storeAttributes, which leaves out an empty file or user.
    auto text = [&](const char8* key, String& out) {
        if (!attributes.getString(key, out)) out = String();
    };
    text("Protocol", protocol);
    text("Host", host);
    if (!attributes.getInt("Port", port)) port = 0;
    text("File", file);
    text("User", user);
    text("Password", password);
    dropHandler();
    updatePath();
    return true;
}

bool FUrl::getFullPath(String& out) const {
    return getText(out);
}

// The file part stays as it is, so the URL's text does not change, and the next updatePath derives
// the name anew.
void FUrl::setName(const char16* text) {
    String encoded(text ? text : u"");
    percentEncode(encoded);
    name = encoded;
}

// With file "a", appending the folder "b c" gives "a/b%20c/". A "/" inside the text is not encoded
// and so adds a further level.
void FUrl::append(const char16* text, int16 newKind) {
    if (!file.isEmpty() && file.getChar16(static_cast<uint32>(file.length() - 1)) != u'/') file.append(u'/');
    String encoded(text ? text : u"");
    percentEncode(encoded);
    file.append(encoded);
    if (newKind == kFolder) file.append(u'/');
    updatePath();
}

// A trailing "/" goes first, so that the search finds the separator before the last part: "a/b/"
// becomes "a/", and then the empty file.
bool FUrl::goToParent() {
    if (file.isEmpty()) return false;
    if (file.getChar16(static_cast<uint32>(file.length() - 1)) == u'/')
        file.remove(static_cast<uint32>(file.length() - 1));
    int32 last = file.findPrev(-1, u'/');
    if (last < 0)
        file = String();
    else
        file.remove(static_cast<uint32>(last + 1));
    updatePath();
    return true;
}

bool FUrl::isRoot() const {
    return file.isEmpty();
}

bool FUrl::isProtocol(const char16* scheme) const {
    return protocol.compare(ConstString(scheme)) == 0;
}

void FUrl::parse(const char16* text) {
    // The handler was chosen for the old protocol, so it must not serve the new text.
    dropHandler();
    parseKeepingHandler(text);
}

void FUrl::parseKeepingHandler(const char16* text) {
    String rest(text ? text : u"");
    trimEnd(rest);
    int32 separator = rest.findNext(0, ConstString(kSchemeSeparator));
    // The scheme, host and port the current user and password were given for.
    const String previousProtocol = protocol;
    const String previousHost = host;
    const uint16 previousPort = port;
    if (separator >= 0) {
        protocol = head(rest, separator);
        rest = tail(rest, separator + 3);
    }
    if (isProtocol(kFileScheme)) {
        // The rest stays whole, a leading host included; getLocalFilePath deals with that host
        // later.
        file = rest;
        if (protocol.compare(previousProtocol) != 0) dropCredentials();
        updatePath();
        return;
    }
    // The file is split off before "@" and ":" are searched, so these characters in a path are not
    // taken for user info or a port.
    int32 slash = rest.findNext(0, u'/');
    if (slash >= 0) {
        file = tail(rest, slash + 1);
        rest = head(rest, slash);
    } else {
        // "http://h" names the root of h, not the file the URL named before.
        file = String();
    }
    bool credentialsGiven = false;
    int32 at = rest.findNext(0, u'@');
    if (at >= 0) {
        String userInfo = head(rest, at);
        rest = tail(rest, at + 1);
        // The first colon separates, so a password may contain more of them: "me:a:b" gives the
        // password "a:b".
        int32 colon = userInfo.findNext(0, u':');
        if (colon >= 0) {
            user = head(userInfo, colon);
            password = tail(userInfo, colon + 1);
            credentialsGiven = true;
        }
    }
    // The user info is gone by now; its colon would otherwise be read as the start of the port.
    int32 colon = rest.findNext(0, u':');
    if (colon >= 0) {
        port = parsePort(tail(rest, colon + 1));
        rest = head(rest, colon);
    } else {
        applyDefaultPort();
    }
    host = rest;
    // Credentials typed for one server never follow the URL to another one.
    if (!credentialsGiven &&
        (protocol.compare(previousProtocol) != 0 || host.compare(previousHost) != 0 || port != previousPort))
        dropCredentials();
    updatePath();
}

void FUrl::dropCredentials() {
    user = String();
    password = String();
}

void FUrl::applyDefaultPort() {
    int16 defaultPort = 0;
    // The registry hands ports out as int16, so one above 32767 arrives negative and the cast
    // restores it.
    if (UrlHandlerRegistry::findDefaultPort(protocol, defaultPort)) port = static_cast<uint16>(defaultPort);
}

bool FUrl::getText(String& out) const {
    out = protocol;
    out.append(kSchemeSeparator);
    if (isProtocol(kFileScheme)) {
        out.append(file);
    } else {
        appendHostAndPort(out);
        if (!file.isEmpty() || !host.isEmpty()) out.append(u'/');
        out.append(file);
    }
    return !out.isEmpty();
}

void FUrl::setFile(const char16* text, bool encode) {
    file.assign(text ? text : u"");
    // A "%" in the text becomes "%25" here, so text that is already escaped must come with encode
    // off.
    if (encode) percentEncode(file);
    updatePath();
}

void FUrl::appendHostAndPort(String& out) const {
    out.append(host);
    if (port == 0) return;
    String number;
    number.printInt64(port);
    out.append(u':');
    out.append(number);
}

void FUrl::updatePath() {
    bool isFileUrl = isProtocol(kFileScheme);
    folder = protocol;
    folder.append(kSchemeSeparator);
    if (!isFileUrl) appendHostAndPort(folder);
    kind = kFolder;
    if (file.isEmpty()) {
        name = String();
        return;
    }
    // Works on a copy, because the trailing "/" in file is what marks a folder and must stay.
    String copy = file;
    if (copy.getChar16(static_cast<uint32>(copy.length() - 1)) == u'/')
        copy.remove(static_cast<uint32>(copy.length() - 1));
    else
        kind = kFile;
    int32 last = copy.findPrev(-1, u'/');
    if (last < 0) {
        name = copy;
        return;
    }
    if (!isFileUrl) folder.append(u'/');
    folder.append(head(copy, last));
    name = tail(copy, last + 1);
}

bool FUrl::getLocalFilePath(String& out) const {
    out = String();
    if (!isProtocol(kFileScheme)) return false;
    String path = file;
    // "file://localhost/x" names /x like "file:///x"; any other host is another machine.
    if (path.startsWith(ConstString(u"localhost/"))) path = tail(path, 9);
    if (path.isEmpty() || path.getChar16(0) != u'/') return false;
    if (!percentDecode(path)) return false;
    if (path.getChar16(0) != u'/') return false;
    // Separators change last, after the checks that expect "/". "localhost/My%20Songs/a.wav" ends
    // as "\My Songs\a.wav".
    path.replaceChars(u"/", u'\\');
    out = path;
    return true;
}

bool FUrl::getHandler() {
    if (handler) return true;
    // A failed search leaves null, so the next call asks the registry again.
    handler = UrlHandlerRegistry::createHandler(*this);
    return handler != nullptr;
}

// Looks beyond the protocol: a "file" URL must yield a local path, and the others need a usable
// host, so openUrlStream refuses bad ones before any handler is made.
bool FUrl::isOpenable() const {
    if (isProtocol(kFileScheme)) {
        String local;
        return getLocalFilePath(local);
    }
    if (!isProtocol(u"http") && !isProtocol(u"https")) return false;
    return !host.isEmpty() && isCleanHost(host);
}

FStream* FUrl::openUrlStream() {
    if (!isOpenable() || !getHandler() || !handler->open()) return nullptr;
    FStream* stream = handler->getStream();
    // This reference is the caller's own; it keeps the stream alive after the URL drops its
    // handler.
    if (stream) stream->addRef();
    return stream;
}

tresult FUrl::openStream(IPluxStream** out) {
    if (!out) return kInvalidArgument;
    FStream* stream = openUrlStream();
    *out = stream ? static_cast<IPluxStream*>(stream) : nullptr;
    return stream ? kResultOk : kResultFalse;
}

tresult FUrl::setText(const char16* text) {
    // Null counts as empty text: the protocol stays and the file becomes empty.
    parse(text);
    return kResultOk;
}

// The buffer must hold kUrlTextBufferSize units: up to 1023 of text, then the terminator.
tresult FUrl::getText(char16* buffer) {
    if (!buffer) return kInvalidArgument;
    String text;
    getText(text);
    const char16* units = text.text16();
    int32 count = text.length() < kUrlTextBufferSize - 1 ? text.length() : kUrlTextBufferSize - 1;
    std::memcpy(buffer, units, static_cast<size_t>(count) * sizeof(char16));
    buffer[count] = 0;
    return kResultOk;
}

tresult FUrl::setParts(const char16* protocolText, const char16* hostText, int32 portNumber,
                       const char16* fileText) {
    dropHandler();
    protocol.assign(protocolText ? protocolText : u"");
    host.assign(hostText ? hostText : u"");
    // Out of range means no port, not a wrapped one: 70000 gives 0, where a plain cast would give
    // 4464.
    port = portNumber >= 0 && portNumber <= 0xFFFF ? static_cast<uint16>(portNumber) : 0;
    file.assign(fileText ? fileText : u"");
    user = String();
    password = String();
    trimEnd(host);
    trimEnd(file);
    updatePath();
    return kResultOk;
}

void FUrl::percentEncode(String& text, bool keepEscapes) {
    static const char kHex[] = "0123456789abcdef";
    // Escapes stand for UTF-8 bytes, not UTF-16 units, so "ä" becomes "%c3%a4".
    const std::string bytes = utf16ToUtf8(text.text16(), text.length());
    std::string encoded;
    encoded.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        // The length test keeps both digit reads inside the text: "50%" has no digits left and
        // becomes "50%25".
        if (keepEscapes && c == '%' && i + 2 < bytes.size() && hexDigitValue(bytes[i + 1]) >= 0 &&
            hexDigitValue(bytes[i + 2]) >= 0) {
            encoded.append(bytes, i, 3);
            i += 2;
        } else if (isUnreserved(c)) {
            encoded.push_back(static_cast<char>(c));
        } else {
            encoded.push_back('%');
            encoded.push_back(kHex[c >> 4]);
            encoded.push_back(kHex[c & 15]);
        }
    }
    text.fromUTF8(encoded.c_str());
}

bool FUrl::percentDecode(String& text) {
    std::string bytes = utf16ToUtf8(text.text16(), text.length());
    std::string decoded;
    if (!FNFileSystem::percentDecode(bytes, decoded, false)) return false;
    // c_str() below would end at a zero byte, turning "a%00b" into "a".
    if (decoded.find('\0') != std::string::npos) return false;
    String result;
    // Decodes into a separate string, so that a failure leaves text untouched.
    if (!result.fromUTF8(decoded.c_str())) return false;
    text = result;
    return true;
}

const char16* FUrl::getAuthenticationNeededText() {
    return FTranslatedString::get(kAuthenticationNeeded);
}
