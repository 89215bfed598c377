// `FEncryptionKey`, the key bytes of a compression engine that uses a key, and `KeyStore`, a set
// of named keys loaded from key files.
//
// Keys only pass through this program (the zlib engine uses none): a saved archive hands the old
// engine's key to the new engine. Key bytes are secrets: they are never logged or shown, and key
// files are written for the user alone (mode 0600) and read only when nobody else can read them.
// Keys and stores are used by one thread at a time.
#pragma once

#include "sequencer/base/containers/cmbuffer.h"
#include "sequencer/base/strings/fstring.h"

#include <vector>

class FFileType;
class FNPath;

class FEncryptionKey : public CmObject {
public:
    CMOBJECT_CLASS(FEncryptionKey, CmObject)

    // length < 0: data is a zero-terminated string; no data: an empty key.
    FEncryptionKey(const void* data = nullptr, int32 length = 0);
    FEncryptionKey(const FEncryptionKey& other);
    ~FEncryptionKey() override;

    void setBytes(const void* data, int32 length);
    void assign(const FEncryptionKey& other);
    // Two characters per byte, read as "%x" reads them; an odd count reads its last digit alone.
    void fromHexText(const char8* text, int32 count);
    // Two lower-case digits per byte.
    String& toHexText(String& out) const;
    // hexDigits <= 0: 32 digits (16 bytes).
    void generateRandom(int32 hexDigits);

    bool isEqual(const CmObject* other) const override;
    CmObject* clone() const override { return new FEncryptionKey(*this); }

    const uint8* getData() const { return static_cast<const uint8*>(bytes.getMemory()); }
    int32 getLength() const { return static_cast<int32>(bytes.getFillSize()); }

private:
    void clear();

    CmBuffer bytes;
};

// "Key File", extension "key".
const FFileType& keyFileType();

class KeyStore {
public:
    // The largest key file or value that is taken.
    static constexpr int32 kMaxKeySize = 4096;

    explicit KeyStore(const char16* name = nullptr);
    ~KeyStore();
    KeyStore(const KeyStore&) = delete;
    KeyStore& operator=(const KeyStore&) = delete;

    // Stores a copy of key under name, replacing an entry of that name.
    void addKey(const ConstString& name, const FEncryptionKey& key);
    // Not referenced; null when there is none.
    FEncryptionKey* findKey(const ConstString& name) const;
    int32 countKeys() const { return static_cast<int32>(keys.size()); }
    const String& getName() const { return name; }

    // Adds the keys of the key files in folder (name without extension); files larger than
    // kMaxKeySize are skipped, and files that group or others may access are refused with a
    // diagnostic log line. Returns the count.
    int32 loadFromFolder(const FNPath& folder);
    // Adds the binary values (up to kMaxKeySize bytes each) of the registry key
    // "Software\<maker>\<store name>" under the local-machine root, each under its value's name.
    // Returns the count.
    int32 loadFromRegistry();
    // The maker's name in that key; "Tolvane" unless the application sets another.
    static void setMakerName(const char16* maker);
    // The folder "Keys" beside the settings files (standard folder 1) as a folder path; made when
    // create is set. False when there is no such folder (or it cannot be made).
    static bool getUserKeyFolder(FNPath& out, bool create);
    // Writes one key as folder\name.key, readable by the user only, replacing the file at once.
    static bool saveKeyFile(const FNPath& folder, const ConstString& name, const FEncryptionKey& key);

private:
    struct Entry {
        String name;
        FEncryptionKey* key;
    };

    String name;
    std::vector<Entry> keys;
};
