// The translator: answers the text of an English UI string in the chosen language.
//
// Every UI text is written as an English sentence, which is the key of its translation. The
// translator keeps the languages the loaded string tables name, a hash table of the current
// language's entries (2048 buckets; keys hashed over their first 30 units) and the short list of
// English ("us") display texts that differ from their keys. Keys, texts, codes and names live in
// a pool of 40,960-byte blocks that never move, so every text it hands out stays valid for its
// lifetime.
//
// One translator, built while static data is initialised, installs itself as the process-wide
// `instance`; it is never destroyed. Others (the screenshot tool's) may be built and installed in
// its place. A translator is inactive until a start or load operation: it then answers every key
// with the key itself. Its tables are filled on the main thread at start-up and only read
// afterwards, so any thread may translate; it takes no lock.
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/ui/localization/istringtablehandler.h"
#include "sequencer/ui/localization/itranslator.h"

#include <vector>

template <class T> class THashTable;
template <class T> class TArray;
class CmLinkedList;
class FNPath;
class MsResource;

class FTranslator : public IStringTableHandler, public ITranslator {
public:
    struct TranslationEntry {
        const char16* key = nullptr;
        const char16* text = nullptr;
        // Entries are told apart by key, exactly (letter case matters).
        bool operator==(const TranslationEntry& other) const;
    };
    struct LanguageEntry {
        const char8* code = nullptr;
        const char16* name = nullptr;
        bool operator==(const LanguageEntry& other) const { return code == other.code; }
    };
    // A candidate for a shown text (findCandidateKeys): the key and its text in the language.
    struct KeyPair {
        const char16* key;
        const char16* text;
    };

    // The string table: a file in the program folder, else the program's raw-data resource.
    static constexpr const char16* kTableName = u"translation.xml";
    // The chosen language's two-letter code in the user settings folder (two bytes, nothing else).
    static constexpr const char16* kLanguageFileName = u"lang.cfg";
    // A file of this name in the program folder makes the program work on US English.
    static constexpr const char16* kEnglishMarkerName = u"RUZERAZUV";
    // The skin condition of the Asian languages (Japanese, Chinese, Korean).
    static constexpr const char8* kAsianCondition = "Language:Asia";

    // Texts of the language choice.
    static FTranslatedString kGeneralText;  // "General"
    static FTranslatedString kLanguageText; // "Language"
    static FTranslatedString
        kRestartText; // "You must restart the application for the language switch to take effect."
    static FTranslatedString kNotStoredText; // "The language could not be stored:\n%s"

    static constexpr int32 kBucketCount = 2048;
    // Only this many leading units of a key count for its bucket.
    static constexpr int32 kHashedUnits = 30;
    static constexpr uint32 kPoolBlockSize = 40960;

    // The installed translator, or null. Made while static data is initialised.
    static FTranslator* instance();
    // Installs translator (null takes the installed one away). Not owned.
    static void setInstance(FTranslator* translator);

    // Installs itself when no translator is installed.
    FTranslator();
    // Takes itself away when installed.
    virtual ~FTranslator();
    FTranslator(const FTranslator&) = delete;
    FTranslator& operator=(const FTranslator&) = delete;

    // The text for key; the key itself when untranslated (null in strict mode) or while inactive,
    // or when no translator is installed. Null for a null key.
    const char16* translate(const char16* key) const;
    // The key whose text is text; null when none or when disabled.
    const char16* findKey(const char16* text) const;
    // The keys that could have produced a shown text: the format keys ("...%s") whose fixed part
    // starts text, in reverse order of discovery, then the entries sharing the longest leading
    // part with text. Empty when no key shares a beginning with it.
    std::vector<KeyPair> findCandidateKeys(const char16* text) const;

    bool isActive() const { return active; }
    bool isDisabled() const { return disabled; }
    bool hasTranslations() const;
    int32 countLanguages() const;
    // Null for an index outside the list.
    const char16* getLanguageName(int32 index) const;
    const char8* getLanguageCodeAt(int32 index) const;
    // The index of the first language whose code is the current code exactly; 0 when none.
    int32 getLanguageIndex() const;
    // The current code, or the system default language's when none is set.
    const char8* getLanguageCode() const;

    // IStringTableHandler: the first language of a code wins; the first entry of a key wins.
    // Entries of the current language go into the table ("=" stands for the key itself), "us"
    // texts that differ from their keys into the English display texts, others are ignored.
    int32 addLanguage(const char8* code, const char16* name) override;
    int32 addString(const char16* key, const char8* code, const char16* text) override;

    // ITranslator.
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult loadStringTable(const void* data, int32 size, int32* reserved) override;
    tresult unused() override { return kNotImplemented; }
    tresult getLanguageCode(char8* out) override;
    tresult translateToBuffer(const char16* key, char16* out, int32 size) override;
    const char16* translate(const char16* key) override;
    tresult loadStringTableResource(void* module, const char16* resourceName, const char8* tableId) override;

    // Start-up, on the main thread before the splash window: makes the translator active and,
    // unless disabled, reads the stored language (lang.cfg, else the user's UI language), the
    // string table beside the program, else (or after it failed part-way) the built-in one, and
    // falls back to "us" when no table offers the language, then files the "Language" preference
    // when a preference manager is installed. Answers whether the chosen language is an Asian one
    // (the skin condition kAsianCondition applies).
    bool start(bool disabled);
    // Makes the translator active on code (the caller keeps the string alive) and reads the table
    // as start does, without lang.cfg and without the fallback.
    bool loadLanguage(const char8* code);
    // Points the current code at lang.cfg's two bytes, or at the user's UI language when the file
    // does not hold two.
    void readLanguageConfig();
    // Falls back to "us" when no table offers the current language (its table is then emptied),
    // sets the locale's language to it and answers whether it is an Asian one.
    bool checkLanguage();
    // Stores the language of index for the next start (lang.cfg, replaced whole or not at all) and
    // tells the user to restart; a failed write is shown with the system's reason instead, and the
    // stored language stays. Nothing for the current language or an index outside the list. True
    // when the choice was stored.
    bool setLanguage(int32 index);

    // Loading. Every load answers whether its table was read to the end; what was read before an
    // error stays. A disabled translator loads nothing.
    //
    // Makes the translator active on code (the caller keeps the string alive) and reads the
    // string table file at path; false for a null path.
    bool loadLanguageFile(const char8* code, FNPath* path);
    // Reads the whole file (false when it is empty or missing).
    bool loadFile(FNPath& path, bool readLanguageNames);
    // Reads a raw-data resource (false when it is missing or empty).
    bool loadResource(MsResource& resource, bool readLanguageNames);
    bool loadMemory(const void* data, int32 size, bool readLanguageNames);

    // When set, translate answers null instead of the key for a key no table has.
    bool strict = false;

protected:
    // The code of the language now in use; points into codeBuffer, to a locale table code or to a
    // caller's string.
    const char8* languageCode = nullptr;
    char8 codeBuffer[3] = {0, 0, 0};
    bool active = false;
    bool disabled = false;

    // Empties the current language's table (a language that no table offers).
    void clearTranslations();

private:
    const char16* storeWide(const char16* text);
    const char8* storeNarrow(const char8* text);
    void* reserve(uint32 bytes, uint32 alignment);

    THashTable<TranslationEntry>* translations;
    TArray<LanguageEntry>* languages;
    TArray<TranslationEntry>* addedPairs;
    CmLinkedList* stringPool;
    CmLinkedList* loadedTableIds;
};

// The bucket of an entry: over the key's first 30 units, h = (h * 63 + unit) mod buckets.
uint32 hashTranslationKey(const FTranslator::TranslationEntry& entry, uint32 buckets);
