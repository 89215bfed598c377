// The file-type descriptor `FFileType` and the process-wide lists of known file types and of
// content detectors.
//
// A type names a format by a four-character code, two extensions, a MIME type and a uniform type
// identifier (all stored in lower case) plus a description for people. Paths and streams hold
// their type by value. The lists are filled by the subsystems that own formats while the program
// starts (their entries are static objects and are not owned) and are read afterwards from any
// thread without a lock.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class FStream;

class FFileType : public CmObject {
public:
    CMOBJECT_CLASS(FFileType, CmObject)

    FFileType(const char16* description = nullptr, const char16* typeCode = nullptr,
              const char16* extension = nullptr, const char16* secondExtension = nullptr,
              const char16* mimeType = nullptr, const char16* uniformTypeId = nullptr);
    FFileType(const FFileType& other);
    FFileType& operator=(const FFileType& other) { return assign(other); }

    // (c0 << 24) | (c1 << 16) | (c2 << 8) | c3 from the low bytes of the first four characters.
    static int32 makeTypeCode(const char16* text);

    int32 getTypeCode() const { return typeCode; }
    void setTypeCode(int32 code) { typeCode = code; }
    const String& getExtension() const { return extension; }
    void setExtension(const char16* text);
    const String& getSecondExtension() const { return secondExtension; }
    void setSecondExtension(const char16* text);
    const String& getMimeType() const { return mimeType; }
    void setMimeType(const char16* text);
    const String& getUniformTypeId() const { return uniformTypeId; }
    void setUniformTypeId(const char16* text);
    const String& getDescription() const { return description; }
    void setDescription(const char16* text);

    FFileType& assign(const FFileType& other);
    void clear();
    // A code or any identifying text; the description does not count.
    bool isSet() const;
    // Equal non-empty extension, else second extension, else MIME type.
    bool matches(const FFileType& other) const;

    bool isEqual(const CmObject* other) const override;
    CmObject* clone() const override;
    // int32 type code, then extension, second extension and description as archive strings.
    bool save(CmArchive& archive) override;
    bool load(CmArchive& archive) override;
    // "MacType", "DosType", "UnixType" and "Name", each only when set.
    bool storeAttributes(FAttributes& attributes) override;
    // A missing key leaves its field as it is; texts are taken as stored.
    bool restoreAttributes(FAttributes& attributes) override;

private:
    int32 typeCode = 0;
    String extension;
    String secondExtension;
    String mimeType;
    String uniformTypeId;
    String description;
};

// Recognises a format from the first bytes of a file; null when the data is not of its kind.
using FileTypeDetector = FFileType* (*)(const void* data, int32 size);

void registerFileType(FFileType* type);
// The first registered type whose extension, second extension or MIME type equals the text,
// ignoring case; null when none does.
FFileType* findFileTypeByExtension(const char16* text);
void registerFileTypeDetector(FileTypeDetector detector);
// Offers up to 1024 bytes from the stream's position to the detectors in registration order and
// leaves the position where it was; null for an empty stream or when no detector knows the data.
FFileType* detectFileType(FStream* stream);
// "Text File", "TEXT", "txt", "txt", "text/plain".
const FFileType& textFileType();
