/*
 * Describes file formats and finds the format of a name or of a stream's content. The setters
 * normalise text to lower case, and matches relies on that when it compares descriptors exactly.
 * Lookup by text builds a temporary descriptor and runs it against the registered types, while
 * lookup by content hands the first bytes to the registered detectors; in both, the first hit
 * wins, so registration order decides. Both lists are unguarded, so registration has to be
 * finished before other threads search.
 */
#include "sequencer/foundation/files/ffiletype.h"

#include "sequencer/base/containers/tarray.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"

#include <cstring>

CMOBJECT_REGISTER(FFileType, CmObject, 0)

namespace {

// Null counts as empty text. Lower case here is what lets matches use plain equality.
void assignLower(String& target, const char16* text) {
    target.assign(text ? text : u"");
    target.toLower();
}

TArray<FFileType*>& knownTypes() {
    // Built on first use, so a static object in another source file can register itself before
    // this file's own statics would have been set up.
    static TArray<FFileType*> types;
    return types;
}

TArray<FileTypeDetector>& detectors() {
    static TArray<FileTypeDetector> list;
    return list;
}

} // namespace

// The setters accept null, so the default arguments give an empty descriptor for which isSet is
// false.
FFileType::FFileType(const char16* description, const char16* typeCodeText, const char16* extensionText,
                     const char16* secondExtensionText, const char16* mimeTypeText,
                     const char16* uniformTypeIdText)
    : typeCode(makeTypeCode(typeCodeText)) {
    setDescription(description);
    setExtension(extensionText);
    setSecondExtension(secondExtensionText);
    setMimeType(mimeTypeText);
    setUniformTypeId(uniformTypeIdText);
}

FFileType::FFileType(const FFileType& other) : CmObject() {
    assign(other);
}

int32 FFileType::makeTypeCode(const char16* text) {
    if (!text || !text[0]) return 0;
    // Gathered unsigned so that a first character of 0x80 or more can be shifted into the top
    // byte. "TEXT" gives 0x54455854; a short "AB" stops at its terminator and gives 0x41420000,
    // with the missing characters as zero.
    uint32 code = 0;
    for (int32 i = 0; i < 4; ++i) {
        uint32 c = text[i] & 0xFF;
        code |= c << (24 - 8 * i);
        if (!text[i]) break;
    }
    return static_cast<int32>(code);
}

void FFileType::setExtension(const char16* text) {
    assignLower(extension, text);
}
void FFileType::setSecondExtension(const char16* text) {
    assignLower(secondExtension, text);
}
void FFileType::setMimeType(const char16* text) {
    assignLower(mimeType, text);
}
void FFileType::setUniformTypeId(const char16* text) {
    assignLower(uniformTypeId, text);
}
void FFileType::setDescription(const char16* text) {
    // Shown to people, so its case is kept.
    description.assign(text ? text : u"");
}

FFileType& FFileType::assign(const FFileType& other) {
    if (this == &other) return *this;
    typeCode = other.typeCode;
    extension = other.extension;
    secondExtension = other.secondExtension;
    mimeType = other.mimeType;
    uniformTypeId = other.uniformTypeId;
    description = other.description;
    return *this;
}

void FFileType::clear() {
    typeCode = 0;
    extension.assign(u"");
    secondExtension.assign(u"");
    mimeType.assign(u"");
    uniformTypeId.assign(u"");
    description.assign(u"");
}

bool FFileType::isSet() const {
    return typeCode != 0 || !extension.isEmpty() || !secondExtension.isEmpty() || !mimeType.isEmpty() ||
           !uniformTypeId.isEmpty();
}

// Compares like with like: an extension is never held against the other's second extension, and
// the type code and uniform type id play no part. Empty fields are skipped, otherwise two types
// without a MIME type would match; as a result two blank types do not match.
bool FFileType::matches(const FFileType& other) const {
    if (!extension.isEmpty() && !other.extension.isEmpty() && extension == other.extension) return true;
    if (!secondExtension.isEmpty() && !other.secondExtension.isEmpty() &&
        secondExtension == other.secondExtension)
        return true;
    return !mimeType.isEmpty() && !other.mimeType.isEmpty() && mimeType == other.mimeType;
}

// Equality is the loose test of matches, so different formats that share one extension count as
// equal.
bool FFileType::isEqual(const CmObject* other) const {
    if (!other || !other->isTypeOf("FFileType")) return false;
    return matches(*static_cast<const FFileType*>(other));
}

CmObject* FFileType::clone() const {
    return new FFileType(*this);
}

void registerFileType(FFileType* type) {
    // Null is dropped because the search calls matches on the entries unchecked. Only the pointer
    // is kept, so the type must outlive the searches.
    if (type) knownTypes().add(type);
}

FFileType* findFileTypeByExtension(const char16* text) {
    if (!text) return nullptr;
    FFileType probe;
    // The text goes into all three fields, so a single matches call tries it as either extension
    // and as MIME type. "TXT" becomes "txt" and finds a type with that extension; ".txt" does not,
    // as no dot is removed.
    probe.setExtension(text);
    probe.setSecondExtension(text);
    probe.setMimeType(text);
    TArray<FFileType*>& types = knownTypes();
    for (int32 i = 0; i < types.getCount(); ++i)
        if (types.at(i)->matches(probe)) return types.at(i);
    return nullptr;
}

void registerFileTypeDetector(FileTypeDetector detector) {
    // Detectors are called without a null test later, so null is kept out here.
    if (detector) detectors().add(detector);
}

const FFileType& textFileType() {
    static FFileType type(u"Text File", u"TEXT", u"txt", u"txt", u"text/plain", nullptr);
    return type;
}

FFileType* detectFileType(FStream* stream) {
    if (!stream) return nullptr;
    int64 position = stream->tell();
    uint8 buffer[1024] = {};
    int64 got = stream->readRaw(buffer, sizeof(buffer));
    // Goes back before the result of the read is looked at, so an empty or failed read restores
    // the position too. An unknown position, reported as negative, becomes the start.
    stream->seek(position < 0 ? 0 : position, FStreamer::kSeekSet);
    if (got < 1) return nullptr;
    TArray<FileTypeDetector>& list = detectors();
    for (int32 i = 0; i < list.getCount(); ++i)
        if (FFileType* type = list.at(i)(buffer, static_cast<int32>(got))) return type;
    return nullptr;
}

bool FFileType::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    // The order is the file format and must stay the same as in load. The first failed write ends
    // the chain.
    return stream && stream->writeInt32(typeCode) && stream->writeStringRecord(extension) &&
           stream->writeStringRecord(secondExtension) && stream->writeStringRecord(description);
}

bool FFileType::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    // MIME type and uniform type id are not in the record and keep their values. A read that fails
    // midway leaves the fields before it already replaced.
    return stream && stream->readInt32(typeCode) && stream->readStringRecord(extension) &&
           stream->readStringRecord(secondExtension) && stream->readStringRecord(description);
}

bool FFileType::storeAttributes(FAttributes& attributes) {
    if (typeCode != 0) attributes.setInt("MacType", typeCode);
    if (!extension.isEmpty()) attributes.setString("DosType", extension);
    if (!secondExtension.isEmpty()) attributes.setString("UnixType", secondExtension);
    if (!description.isEmpty()) attributes.setString("Name", description);
    return true;
}

bool FFileType::restoreAttributes(FAttributes& attributes) {
    // Read into locals first, so a failed lookup cannot disturb a field. Since storeAttributes
    // leaves out empty fields, restoring into a descriptor already in use keeps its old values for
    // those.
    int32 code = 0;
    if (attributes.getInt("MacType", code)) typeCode = code;
    String text;
    if (attributes.getString("DosType", text)) extension = text;
    if (attributes.getString("UnixType", text)) secondExtension = text;
    if (attributes.getString("Name", text)) description = text;
    return true;
}
