/*
 * Splits URL text into its parts, joins the parts to text again, and derives from them the folder,
 * name and kind that code working on a plain FPath reads. The parts are the source and the path
 * fields follow from them, so parse and the constructors that set parts end with updatePath;
 * assign copies both sets and needs no such call. The text form leaves out user and password,
 * although they count for equality.
 */
#include "sequencer/foundation/files/furl.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/foundation/files/fnfilesystem.h"

#include <string>

CMOBJECT_REGISTER(FUrl, FPath, 0)

namespace {

const char16 kSchemeSeparator[] = u"://";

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

// Walks back over spaces, tabs and line ends, so end is the number of characters to keep; white
// space at the front stays.
void trimEnd(String& text) {
    int32 end = text.length();
    while (end > 0) {
        char16 c = text.getChar16(static_cast<uint32>(end - 1));
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') break;
        --end;
    }
    if (end < text.length()) text.remove(static_cast<uint32>(end));
}

} // namespace

FUrl::FUrl() {
    updatePath();
}

FUrl::FUrl(const char16* text) {
    parse(text);
}

FUrl::FUrl(const char16* protocolText, const char16* hostText, uint16 portNumber, const char16* fileText)
    : protocol(protocolText ? protocolText : u""), host(hostText ? hostText : u""), port(portNumber),
      file(fileText ? fileText : u"") {
    trimEnd(host);
    trimEnd(file);
    updatePath();
}

FUrl::FUrl(const FUrl& other) : FPath(other) {
    assign(other);
}

CmObject* FUrl::clone() const {
    return new FUrl(*this);
}

FUrl& FUrl::assign(const FUrl& other) {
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
    return *this;
}

bool FUrl::isEqual(const CmObject* other) const {
    if (!other || !other->isTypeOf("FUrl")) return false;
    auto* url = static_cast<const FUrl*>(other);
    // Folder, name and kind are not compared because they follow from these parts.
    return protocol.compare(url->protocol) == 0 && host.compare(url->host) == 0 && port == url->port &&
           file.compare(url->file) == 0 && user.compare(url->user) == 0 &&
           password.compare(url->password) == 0;
}

bool FUrl::getFullPath(String& out) const {
    return getText(out);
}

// The text "http" + "://" + "u:p@host:8080/docs/a.txt" gives user "u", password "p", host "host",
// port 8080 and file "docs/a.txt"; updatePath then makes the name "a.txt". Except for the host
// outside "file" URLs, a part that the text does not mention keeps the value it had.
void FUrl::parse(const char16* text) {
    String rest(text ? text : u"");
    trimEnd(rest);
    int32 separator = rest.findNext(0, ConstString(kSchemeSeparator));
    if (separator >= 0) {
        protocol = head(rest, separator);
        rest = tail(rest, separator + 3);
    }
    if (protocol.compare(ConstString(u"file")) == 0) {
        file = rest;
        updatePath();
        return;
    }
    // The file part is cut off first, so that an "@" or ":" inside it is not taken for user
    // information or a port. The user information goes next, because its own colon would otherwise
    // be read as the one before the port.
    int32 slash = rest.findNext(0, u'/');
    if (slash >= 0) {
        file = tail(rest, slash + 1);
        rest = head(rest, slash);
    }
    int32 at = rest.findNext(0, u'@');
    if (at >= 0) {
        String userInfo = head(rest, at);
        rest = tail(rest, at + 1);
        int32 colon = userInfo.findNext(0, u':');
        if (colon >= 0) {
            user = head(userInfo, colon);
            password = tail(userInfo, colon + 1);
        }
    }
    int32 colon = rest.findNext(0, u':');
    if (colon >= 0) {
        uint32 number = 0;
        // Port 0 means no port. Text that is no number, or a number above 65535 such as 70000,
        // ends up as 0 as well.
        port = tail(rest, colon + 1).scanUInt32(number, 0, true) && number <= 0xFFFF ? uint16(number) : 0;
        rest = head(rest, colon);
    }
    host = rest;
    updatePath();
}

bool FUrl::getText(String& out) const {
    out = protocol;
    out.append(kSchemeSeparator);
    if (protocol.compare(ConstString(u"file")) == 0) {
        out.append(file);
    } else {
        appendHostAndPort(out);
        // The slash is not stored in file, so it is added here; a URL with a host and no file gets
        // a closing slash.
        if (!file.isEmpty() || !host.isEmpty()) out.append(u'/');
        out.append(file);
    }
    return !out.isEmpty();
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
    bool isFileUrl = protocol.compare(ConstString(u"file")) == 0;
    folder = protocol;
    folder.append(kSchemeSeparator);
    if (!isFileUrl) appendHostAndPort(folder);
    kind = kFolder;
    if (file.isEmpty()) {
        name = String();
        return;
    }
    // Works on a copy because file must keep its closing slash for getText. "docs/sub/" becomes a
    // folder named "sub" and "docs/sub" a file of that name.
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

bool FUrl::percentDecode(String& text) {
    std::string bytes = utf16ToUtf8(text.text16(), text.length());
    std::string decoded;
    if (!FNFileSystem::percentDecode(bytes, decoded, false)) return false;
    // Has to come before fromUTF8, which gets a C string and would see the text end at the zero
    // byte.
    if (decoded.find('\0') != std::string::npos) return false;
    String result;
    if (!result.fromUTF8(decoded.c_str())) return false;
    text = result;
    return true;
}
