/*
 * Makes project documents that a test can save, and handles the saved chunk form as plain byte
 * strings. A test splits a container, swaps one chunk's payload, perhaps for one built here, and
 * joins the chunks again, which works out the lengths anew. Both directions rest on be32 and
 * readBe32, so the two must keep the same byte order.
 */
#include "tests/app/pprojectfiletesting.h"

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/project/mroot.h"
#include "tests/support/bytes.h"

PArrangement* newSavableProject(const FNPath& folder, const char16* author) {
    FNPath copy(folder);
    auto* document = new PArrangement(&copy);
    document->setAuthor(author);
    if (MRoot* root = document->getRoot()) root->setDeviceSnapshot(new FAttributes);
    return document;
}

std::string be32(uint32 value) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; i++) out[size_t(i)] = char((value >> (24 - 8 * i)) & 0xFF);
    return out;
}

uint32 readBe32(const std::string& bytes, size_t at) {
    uint32 value = 0;
    // The indexing is unchecked, so callers make sure four bytes exist at this position. Without
    // the uint8 cast a byte like 0x91 could sign-extend over the higher bits.
    for (size_t i = 0; i < 4; i++) value = (value << 8) | uint8(bytes[at + i]);
    return value;
}

bool splitContainer(const std::string& bytes, std::string& formType, std::vector<Chunk>& chunks) {
    chunks.clear();
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0) return false;
    // The size test above must come first, as this unsigned subtraction would wrap below 12 bytes.
    // A single chunk with 5 payload bytes gives a 25-byte file and a header length of 13.
    if (readBe32(bytes, 4) != bytes.size() - 12) return false;
    formType = bytes.substr(8, 4);
    size_t at = 12;
    while (at < bytes.size()) {
        if (at + 8 > bytes.size()) return false;
        Chunk chunk;
        chunk.id = bytes.substr(at, 4);
        uint32 length = readBe32(bytes, at + 4);
        if (at + 8 + length > bytes.size()) return false;
        chunk.payload = bytes.substr(at + 8, length);
        chunks.push_back(chunk);
        at += 8 + length;
    }
    return at == bytes.size();
}

std::string joinContainer(const std::string& formType, const std::vector<Chunk>& chunks) {
    std::string body = formType;
    for (const Chunk& chunk : chunks) body += chunk.id + be32(uint32(chunk.payload.size())) + chunk.payload;
    // The body begins with the four bytes of the form type, which the header length leaves out.
    return "RIFF" + be32(uint32(body.size() - 4)) + body;
}

std::string rootPayload(const std::string& name, const std::string& className) {
    return be32(uint32(name.size())) + name + be32(uint32(className.size())) + className;
}

std::string rootName(const std::string& payload) {
    if (payload.size() < 4) return std::string();
    uint32 length = readBe32(payload, 0);
    return payload.size() < 4 + length ? std::string() : payload.substr(4, length);
}

std::string versionPayload(const char16* application, const char16* version, int32 internalNumber) {
    auto* record = new PAppVersion(application, version, internalNumber, u"");
    FMemoryStream stream;
    stream.setByteOrder(1);
    {
        CmBinaryArchive archive(&stream, true);
        archive.writeObject(record, true);
    }
    record->release();
    return streamBytes(stream);
}
