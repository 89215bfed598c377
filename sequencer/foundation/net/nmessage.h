// `NMessage`, a message that carries one object of its own, and the wire forms of the network
// messenger: the announcement and bye datagrams (UDP) and the message frames (TCP).
//
// Both forms end in the authentication trailer of nmessageauth.h. The parsers read untrusted
// bytes from the network: they check the trailer first, bound every length before using it and
// make objects of received messages only of the class `CmString`. A refused datagram or frame
// gives a reason for the log line and nothing else happens.
#pragma once

#include "sequencer/foundation/messages/fmessage.h"

#include <cstddef>
#include <string>
#include <vector>

class NMessageAuth;

class NMessage : public FMessage {
public:
    CMOBJECT_CLASS(NMessage, FMessage)

    NMessage();
    // Keeps a clone of source (none for null).
    NMessage(const char8* id, const CmObject* source);
    NMessage(const NMessage& other);
    ~NMessage() override;

    CmObject* clone() const override { return new NMessage(*this); }

    // No reference added; null when there is none.
    CmObject* getOwnedObject() const { return owned; }

private:
    CmObject* owned = nullptr;
};

// The magic of an announcement and the start of a bye.
inline constexpr char8 kNetAnnouncementMagic[] = "pock...pock...TOLVANE ";
inline constexpr char8 kNetByeMagic[] = "bye bye";

// A datagram is at most this long, trailer included; a longer one is refused.
inline constexpr int32 kNetMaxDatagram = 1024;
// Addresses an announcement carries at most.
inline constexpr int32 kNetMaxAddresses = 16;
// A frame before its trailer (the header and the message archive) is at most this long.
inline constexpr int32 kNetMaxFrameBody = 1024 * 1024;
// Receiver names are at most this long, their NUL included.
inline constexpr int32 kNetMaxReceiverName = 256;
// The longest frame: the header (name length, name, reserved), the message and the trailer.
inline constexpr int32 kNetMaxFrame = kNetMaxFrameBody + 60;

// The fields of an announcement or a bye.
struct NDatagramFields {
    bool bye = false;
    std::string name;    // spaces as they are (the wire form has "_")
    std::string version; // the same
    int32 port = 0;
    std::string host;
    std::vector<std::string> addresses; // dotted IPv4 texts, at most kNetMaxAddresses
};

// The datagram of fields with its trailer: the text, its NUL, then the trailer. Addresses that
// would make it longer than kNetMaxDatagram are left out (and any beyond kNetMaxAddresses).
// False without a secret, or when even the fields without addresses do not fit.
bool buildNetDatagram(const NDatagramFields& fields, NMessageAuth& auth, std::vector<uint8>& out);

// Checks and parses a received datagram. On refusal answers false with reason set (for the log
// line); reason is a static text. Fields of a datagram of another form are refused as well.
bool parseNetDatagram(const uint8* data, size_t length, NMessageAuth& auth, int64 now, NDatagramFields& out,
                      const char8*& reason);

// A frame: int32 LE name length (with NUL; 0 for an empty name), the name, int32 0, the message
// saved into a binary archive, then the trailer. False without a secret, for a name longer than
// kNetMaxReceiverName - 1, or a message that does not save or makes the frame longer than
// kNetMaxFrame.
bool buildNetFrame(const char8* receiverName, FMessage& message, NMessageAuth& auth, std::vector<uint8>& out);

// Checks and parses one whole received frame. On success receiverName and message (a new
// `FMessage` with one reference for the caller) are set; on refusal false with reason set and
// message null.
bool parseNetFrame(const uint8* data, size_t length, NMessageAuth& auth, int64 now, std::string& receiverName,
                   FMessage*& message, const char8*& reason);
