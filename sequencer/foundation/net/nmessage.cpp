/*
 * Builds and parses two wire forms: datagrams, which are a text of fields separated by spaces, and
 * frames, which are a small binary header followed by a saved message. Both end in a trailer that
 * `NMessageAuth` appends last and that the parsers verify before they look at the content. A
 * parser stops at the first broken rule, sets reason and returns false. `NMessage` adds an owned
 * object to `FMessage`.
 */
#include "sequencer/foundation/net/nmessage.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/net/nmessageauth.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <arpa/inet.h>

#include <cstring>

CMOBJECT_REGISTER(NMessage, FMessage, 0)

NMessage::NMessage() = default;

// The message holds its own clone, so the caller keeps source and may change or release it
// afterwards.
NMessage::NMessage(const char8* id, const CmObject* source)
    : FMessage(id), owned(source ? source->clone() : nullptr) {}

// Unlike the constructor from a source, a copy shares the same object and takes one more
// reference, which its destructor gives back.
NMessage::NMessage(const NMessage& other) : FMessage(other), owned(other.owned) {
    if (owned) owned->addRef();
}

NMessage::~NMessage() {
    if (owned) owned->release();
}

namespace {

constexpr size_t kMagicLength = sizeof(kNetAnnouncementMagic) - 1;
constexpr size_t kByeLength = sizeof(kNetByeMagic) - 1;

void putInt32(std::vector<uint8>& out, int32 value) {
    // Going through uint32 keeps the shifts well defined for negative values. The low byte goes
    // first on every machine: 258 becomes 02 01 00 00.
    uint32 bits = static_cast<uint32>(value);
    for (int32 i = 0; i < 4; i++) out.push_back(static_cast<uint8>(bits >> (8 * i)));
}

int32 getInt32(const uint8* in) {
    uint32 bits = 0;
    for (int32 i = 0; i < 4; i++) bits |= static_cast<uint32>(in[i]) << (8 * i);
    return static_cast<int32>(bits);
}

// A space separates fields, so one inside a name would shift all fields after it. The way back
// turns every underscore into a space: "My_Synth 2" arrives as "My Synth 2".
std::string withUnderscores(const std::string& text) {
    std::string out(text);
    for (char8& c : out)
        if (c == ' ') c = '_';
    return out;
}

void underscoresToSpaces(std::string& text) {
    for (char8& c : text)
        if (c == '_') c = ' ';
}

bool isDottedAddress(const std::string& text) {
    in_addr address;
    return !text.empty() && text.size() <= 15 && ::inet_pton(AF_INET, text.c_str(), &address) == 1;
}

// The decimal value of text with an optional sign; 0 when it is no number or lies outside int32.
int32 decimalValue(const std::string& text) {
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    if (at == text.size()) return 0;
    int64 value = 0;
    for (; at < text.size(); at++) {
        if (text[at] < '0' || text[at] > '9') return 0;
        value = value * 10 + (text[at] - '0');
        // Tested after each digit, so the int64 cannot overflow however long the text is.
        if (value > 0x7FFFFFFF) return 0;
    }
    return static_cast<int32>(negative ? -value : value);
}

bool isMessageBlank(char8 c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Received messages may only hold texts.
bool onlyStrings(void* context, const MetaClass* metaClass) {
    // context is the flag otherClass of `parseNetFrame`; setting it on a refusal lets that
    // function report the class as the reason.
    if (std::strcmp(metaClass->getClassName(), "CmString") == 0) return true;
    *static_cast<bool*>(context) = true;
    return false;
}

} // namespace

bool buildNetDatagram(const NDatagramFields& fields, NMessageAuth& auth, std::vector<uint8>& out) {
    std::string text(fields.bye ? kNetByeMagic : kNetAnnouncementMagic);
    text += withUnderscores(fields.name);
    text += ' ';
    text += withUnderscores(fields.version);
    text += ' ';
    text += std::to_string(fields.port);
    text += ' ';
    // An empty host would become an empty field, which `parseNetDatagram` refuses.
    text += fields.host.empty() ? std::string("unknown") : fields.host;
    // The text, its NUL and the trailer must fit.
    const size_t room = kNetMaxDatagram - NMessageAuth::kTrailerSize - 1;
    // The four leading fields are required, so a text too long for them fails; addresses that do
    // not fit are merely left off below.
    if (text.size() > room) return false;
    int32 count = 0;
    for (const std::string& address : fields.addresses) {
        // The 1 is the separating space. The first address that does not fit ends the list, even
        // if a later one is shorter.
        if (count == kNetMaxAddresses || text.size() + 1 + address.size() > room) break;
        text += ' ';
        text += address;
        count++;
    }
    out.assign(text.begin(), text.end());
    out.push_back(0);
    return auth.appendTrailer(out, NMessageAuth::kDatagram);
}

bool parseNetDatagram(const uint8* data, size_t length, NMessageAuth& auth, int64 now, NDatagramFields& out,
                      const char8*& reason) {
    // Cleared first, so nothing of an earlier datagram remains; after a failure out may still be
    // partly filled and is not to be used.
    out = NDatagramFields();
    if (length > static_cast<size_t>(kNetMaxDatagram)) {
        reason = "datagram longer than 1024 bytes";
        return false;
    }
    NMessageAuth::Result result = auth.verify(data, length, NMessageAuth::kDatagram, now);
    if (result != NMessageAuth::kAccepted) {
        reason = NMessageAuth::describe(result);
        return false;
    }
    const size_t payload = length - NMessageAuth::kTrailerSize;
    // The search stops before the trailer, whose bytes may contain a zero of their own.
    const void* nul = std::memchr(data, 0, payload);
    if (!nul) {
        reason = "text without NUL";
        return false;
    }
    std::string text(reinterpret_cast<const char8*>(data), static_cast<const uint8*>(nul) - data);
    while (!text.empty() && isMessageBlank(text.back())) text.pop_back();
    size_t at;
    if (text.compare(0, kMagicLength, kNetAnnouncementMagic) == 0) {
        at = kMagicLength;
    } else if (text.compare(0, kByeLength, kNetByeMagic) == 0) {
        out.bye = true;
        at = kByeLength;
    } else {
        reason = "unknown datagram form";
        return false;
    }
    std::vector<std::string> tokens;
    for (;;) {
        size_t space = text.find(' ', at);
        // Each single space separates, so a doubled one yields an empty token: "a b  9000 h" gives
        // "" as the third field, which reads as port 0 and is refused.
        tokens.push_back(text.substr(at, space == std::string::npos ? std::string::npos : space - at));
        if (space == std::string::npos) break;
        at = space + 1;
    }
    if (tokens.size() < 4) {
        reason = "fewer than four fields";
        return false;
    }
    // Names and versions end up in messages, lists and log lines: no control characters.
    for (size_t i = 0; i < 4; i++) {
        for (char8 c : tokens[i]) {
            // The cast keeps bytes from 0x80 up, as in UTF-8 names, from comparing as negative and
            // being refused.
            if (static_cast<uint8>(c) < 0x20 || c == 0x7F) {
                reason = "control character in a field";
                return false;
            }
        }
    }
    out.name = tokens[0];
    underscoresToSpaces(out.name);
    out.version = tokens[1];
    underscoresToSpaces(out.version);
    out.port = decimalValue(tokens[2]);
    // `decimalValue` gives 0 for text that is no number, so this test refuses that as well.
    if (out.port < 1 || out.port > 65535) {
        reason = "port out of range";
        return false;
    }
    out.host = tokens[3];
    // A sender always names itself ("unknown" at least); an empty name would match nothing.
    if (out.host.empty()) {
        reason = "no host name";
        return false;
    }
    // A token that is no dotted address is skipped and does not count towards the limit; the
    // datagram stays valid.
    for (size_t i = 4; i < tokens.size() && out.addresses.size() < static_cast<size_t>(kNetMaxAddresses); i++)
        if (isDottedAddress(tokens[i])) out.addresses.push_back(tokens[i]);
    return true;
}

bool buildNetFrame(const char8* receiverName, FMessage& message, NMessageAuth& auth,
                   std::vector<uint8>& out) {
    const size_t nameLength = receiverName ? std::strlen(receiverName) : 0;
    // Room is kept for the NUL: a name of kNetMaxReceiverName - 1 characters is sent with the
    // length kNetMaxReceiverName, the most the parser takes.
    if (nameLength >= static_cast<size_t>(kNetMaxReceiverName)) return false;
    out.clear();
    // The length counts the NUL: "abc" is sent as 4 and four bytes. No name is sent as 0 with no
    // bytes after it.
    putInt32(out, nameLength ? static_cast<int32>(nameLength + 1) : 0);
    if (nameLength) out.insert(out.end(), receiverName, receiverName + nameLength + 1);
    // A reserved field; `parseNetFrame` refuses anything but 0 here.
    putInt32(out, 0);
    auto* stream = new FMemoryStream;
    bool ok;
    {
        // The inner block ends the archive before the stream it writes to is released.
        CmBinaryArchive archive(stream, true);
        ok = message.save(archive) && archive.checkStream() == 0 &&
             stream->getSize() <= static_cast<int64>(kNetMaxFrameBody - out.size());
    }
    if (ok) {
        const uint8* bytes = static_cast<const uint8*>(stream->getData());
        out.insert(out.end(), bytes, bytes + stream->getSize());
    }
    stream->release();
    return ok && auth.appendTrailer(out, NMessageAuth::kFrame);
}

bool parseNetFrame(const uint8* data, size_t length, NMessageAuth& auth, int64 now, std::string& receiverName,
                   FMessage*& message, const char8*& reason) {
    message = nullptr;
    receiverName.clear();
    if (length > static_cast<size_t>(kNetMaxFrame)) {
        reason = "frame too large";
        return false;
    }
    NMessageAuth::Result result = auth.verify(data, length, NMessageAuth::kFrame, now);
    if (result != NMessageAuth::kAccepted) {
        reason = NMessageAuth::describe(result);
        return false;
    }
    const size_t payload = length - NMessageAuth::kTrailerSize;
    if (payload < 4) {
        reason = "cut-off frame";
        return false;
    }
    const int32 nameLength = getInt32(data);
    // The sign is checked before the cast to size_t below, where a negative length would turn into
    // a huge one.
    if (nameLength < 0 || nameLength > kNetMaxReceiverName) {
        reason = "receiver name length out of range";
        return false;
    }
    size_t at = 4;
    // What remains must hold the name and the four reserved bytes. payload is at least 4 here, so
    // the subtraction cannot wrap.
    if (payload - at < static_cast<size_t>(nameLength) + 4) {
        reason = "cut-off frame";
        return false;
    }
    if (nameLength > 0) {
        // The final NUL keeps the `assign` below inside the frame, since it reads up to the first
        // zero.
        if (data[at + nameLength - 1] != 0) {
            reason = "receiver name without NUL";
            return false;
        }
        receiverName.assign(reinterpret_cast<const char8*>(data + at));
        at += static_cast<size_t>(nameLength);
    }
    if (getInt32(data + at) != 0) {
        reason = "reserved field not 0";
        return false;
    }
    at += 4;
    std::vector<uint8> copy(data + at, data + payload);
    auto* stream = new FMemoryStream(copy.data(), static_cast<int32>(copy.size()));
    auto* loaded = new FMessage;
    bool otherClass = false;
    bool ok;
    {
        CmBinaryArchive archive(stream, false);
        // The filter must be in place before `load`, which creates the objects the frame names.
        archive.setClassFilter(&onlyStrings, &otherClass);
        ok = loaded->load(archive) && archive.countErrors() == 0 && archive.checkStream() == 0;
        // The message has to fill the payload exactly; a message that loads but leaves bytes over
        // is refused.
        if (ok && stream->tell() != static_cast<int64>(copy.size())) {
            reason = "bytes after the message";
            ok = false;
        } else if (!ok) {
            reason = otherClass ? "object of another class than CmString" : "message does not load";
        }
    }
    stream->release();
    if (!ok) {
        // On failure the half-loaded message is released here and message stays null; on success
        // the caller receives the reference and must release it.
        loaded->release();
        receiverName.clear();
        return false;
    }
    message = loaded;
    return true;
}
