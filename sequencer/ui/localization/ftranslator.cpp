/*
 * Turns English keys into texts of the chosen language. A start or load operation first sets the
 * current code, then passes a table's bytes through loadMemory to a reader, which reports
 * languages and strings back through addLanguage and addString. These sort each string by the
 * current code, so the code must be set before a table is read, and they copy what they keep into
 * the string pool. translate looks in the hash table first and in the English pairs after it.
 * Static initialisers build the first translator and hook it to FTranslatedString.
 */
#include "sequencer/ui/localization/ftranslator.h"

#include "sequencer/base/containers/cmbuffer.h"
#include "sequencer/base/containers/tarray.h"
#include "sequencer/base/containers/thashtable.h"
#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/files/fdurablefile.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/localization/flanguagepreference.h"
#include "sequencer/ui/localization/stringtablereader.h"
#include "sequencer/win/resources/msresource.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

using Units = std::char_traits<char16>;

// Constant-initialised, so no static initialiser order can find it unset and then overwrite it.
std::atomic<FTranslator*> installedTranslator{nullptr};

// Made on the first call, which static initialisation below guarantees; it lives until the
// process ends, so texts it handed out stay valid in every static destructor.
FTranslator* builtInTranslator() {
    static FTranslator* translator = new FTranslator;
    return translator;
}

// With no translator installed the key serves as its own text. With one in strict mode the answer
// can be null, and it is passed on as it is.
const char16* translateKey(const char16* key) {
    const FTranslator* translator = FTranslator::instance();
    return translator ? translator->translate(key) : key;
}

// The loop stops at the first difference or at the end of a, so the last comparison is true only
// when both texts end together: "Save" against "Save As" stops at the terminator and a space, and
// differs. Two null pointers count as equal.
bool sameText(const char16* a, const char16* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    for (; *a && *a == *b; a++, b++) {
    }
    return *a == *b;
}

// Null matches nothing here, not even another null, so an unset current code never claims a table
// entry.
bool sameCode(const char8* a, const char8* b) {
    return a && b && std::strcmp(a, b) == 0;
}

// The first two characters decide the language.
bool sameLanguage(const char8* a, const char8* b) {
    // "pt" and "ptb" are one language here, while sameCode tells them apart.
    return a && b && std::strncmp(a, b, 2) == 0;
}

FUnknown* newTranslatorInterface() {
    FTranslator* translator = FTranslator::instance();
    if (!translator) return nullptr;
    translator->addRef();
    // The cast matters: FTranslator has two bases, and its ITranslator part need not lie at the
    // address of the whole object.
    return static_cast<ITranslator*>(translator);
}

// Registered by class id only, under both ids of the interface.
MetaClass translatorById(nullptr, &newTranslatorInterface, &ITranslator::iid, nullptr);
MetaClass translatorByOtherId(nullptr, &newTranslatorInterface, &ITranslator::kOtherClassId, nullptr);

// The built-in translator and the hook of the translated constants exist before main runs; the
// area is linked whole, so this always runs.
const bool translatorInstalled =
    (builtInTranslator(), FTranslatedString::setTranslateHook(&translateKey), true);

// String-table files are read whole into memory; larger ones are refused unread.
constexpr int64 kMaxTableFileSize = 64 * 1024 * 1024;

// lang.cfg: the code's two bytes; a longer file is read no further.
constexpr size_t kLanguageFileBytes = 2;
constexpr unsigned kLanguageFileMode = 0644;

// The native path of a file in a standard folder; empty when the folder is unknown.
std::string nativePathOf(const char16* name, int32 folder) {
    FNPath path(name, folder, FPath::kFile);
    std::string native;
    if (!FNFileSystem::toNativePath(&path, native)) native.clear();
    return native;
}

} // namespace

TRANSLATED(FTranslator::kGeneralText, "General");
TRANSLATED(FTranslator::kLanguageText, "Language");
TRANSLATED(FTranslator::kRestartText,
           "You must restart the application for the language switch to take effect.");
TRANSLATED(FTranslator::kNotStoredText, "The language could not be stored:\n%s");

// The text is left out of the comparison, so an entry made of a key and a null text can serve as
// the probe for lookup and contains.
bool FTranslator::TranslationEntry::operator==(const TranslationEntry& other) const {
    return sameText(key, other.key);
}

// Reducing at each step gives the same bucket as the plain remainder and keeps the product small.
// For "No" (78, 111) and 2048 buckets: 78 * 63 + 111 = 5025, and 5025 mod 2048 = 929. Keys that
// agree in their first 30 units share a bucket and are told apart by operator==. A null key or a
// count of zero gives bucket 0, which also avoids a division by zero.
uint32 hashTranslationKey(const FTranslator::TranslationEntry& entry, uint32 buckets) {
    if (!entry.key || buckets == 0) return 0;
    uint32 h = 0;
    // For a power of two (the translator's 2048 buckets) the remainder is a mask: the same value
    // without a division per unit.
    const uint32 mask = buckets - 1;
    if ((buckets & mask) == 0) {
        for (int32 i = 0; i < FTranslator::kHashedUnits && entry.key[i]; i++)
            h = (h * 63u + static_cast<uint32>(entry.key[i])) & mask;
        return h;
    }
    for (int32 i = 0; i < FTranslator::kHashedUnits && entry.key[i]; i++)
        h = (h * 63u + static_cast<uint32>(entry.key[i])) % buckets;
    return h;
}

// Building the built-in translator here lets a static initialiser of another source file call this
// before the initialisers of this one have run. It is built once, so after setInstance(nullptr)
// the answer stays null until another translator is installed.
FTranslator* FTranslator::instance() {
    builtInTranslator();
    return installedTranslator.load(std::memory_order_acquire);
}

void FTranslator::setInstance(FTranslator* translator) {
    // The release store pairs with the acquire load in instance: a thread that sees the pointer
    // also sees what was written to the translator before it was installed.
    installedTranslator.store(translator, std::memory_order_release);
}

FTranslator::FTranslator()
    : translations(new THashTable<TranslationEntry>(&hashTranslationKey, kBucketCount)),
      languages(new TArray<LanguageEntry>(0, 10)), addedPairs(new TArray<TranslationEntry>(0, 10)),
      stringPool(new CmLinkedList), loadedTableIds(new CmLinkedList) {
    // The destructor releases the two lists and not their elements, so it relies on the lists
    // owning the blocks and ids put into them.
    stringPool->setOwnership(CmContainer::kOwning);
    loadedTableIds->setOwnership(CmContainer::kOwning);
    FTranslator* none = nullptr;
    // The exchange succeeds only while nothing is installed. A later translator therefore leaves
    // the first in place and has to be installed with setInstance.
    installedTranslator.compare_exchange_strong(none, this, std::memory_order_acq_rel);
}

FTranslator::~FTranslator() {
    FTranslator* self = this;
    // Does nothing when another translator is installed. When this one was, none is left
    // afterwards: the built-in one is not put back. The copy in self is needed because a failed
    // exchange writes the installed pointer into it.
    installedTranslator.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    delete translations;
    delete languages;
    delete addedPairs;
    // Keys, texts, names and codes obtained from this translator point into these blocks and end
    // with them.
    stringPool->release();
    loadedTableIds->release();
}

// Takes space from the last block alone, so room left at the end of earlier blocks is not used
// again. Null when no memory could be had.
void* FTranslator::reserve(uint32 bytes, uint32 alignment) {
    auto* block = static_cast<CmBuffer*>(stringPool->getLast());
    if (block) {
        const uint32 fill = block->getFillSize();
        // Narrow texts can leave an odd fill, so the start is rounded up to the alignment: with a
        // fill of 7 and an alignment of 2 it is 8, and a request for 10 bytes then moves the fill
        // to 18.
        const uint32 start = (fill + alignment - 1) / alignment * alignment;
        // The first test must come first: the sizes are unsigned, and a start beyond the block's
        // end would make the subtraction wrap to a huge value.
        if (start <= block->getSize() && block->getSize() - start >= bytes) {
            block->setFillSize(start + bytes);
            return static_cast<uint8*>(block->getMemory()) + start;
        }
    }
    // A block is never grown while it holds texts: a new one takes the text, larger than usual
    // when the text alone needs more.
    block = new CmBuffer(bytes > kPoolBlockSize ? bytes : kPoolBlockSize);
    if (!block->getMemory()) {
        // The block has not joined the pool yet, so it has to be released here.
        block->release();
        return nullptr;
    }
    stringPool->append(block);
    block->setFillSize(bytes);
    return block->getMemory();
}

const char16* FTranslator::storeWide(const char16* text) {
    const size_t length = Units::length(text);
    // The terminator is counted too: "Save" takes (4 + 1) * 2 = 10 bytes.
    const uint32 bytes = static_cast<uint32>((length + 1) * sizeof(char16));
    auto* copy = static_cast<char16*>(reserve(bytes, alignof(char16)));
    if (!copy) return nullptr;
    std::memcpy(copy, text, bytes);
    return copy;
}

const char8* FTranslator::storeNarrow(const char8* text) {
    const uint32 bytes = static_cast<uint32>(std::strlen(text) + 1);
    auto* copy = static_cast<char8*>(reserve(bytes, 1));
    if (!copy) return nullptr;
    std::memcpy(copy, text, bytes);
    return copy;
}

// The order decides which text wins: the current language's entry, then the English display text,
// then the key (null in strict mode). An inactive translator answers the key even in strict mode,
// while a disabled but active one skips both tables and goes straight to the last step.
const char16* FTranslator::translate(const char16* key) const {
    if (!key) return nullptr;
    if (!instance() || !active) return key;
    if (!disabled) {
        if (!translations->isEmpty()) {
            const TranslationEntry& found = translations->lookup(TranslationEntry{key, nullptr});
            // A null key in the entry marks a miss. The text cannot serve for that, but it is
            // never null in a stored entry, because addString refuses those.
            if (found.key) return found.text;
        }
        for (int32 i = 0; i < addedPairs->getCount(); i++) {
            const TranslationEntry& pair = addedPairs->at(i);
            if (sameText(pair.key, key)) return pair.text;
        }
    }
    return strict ? nullptr : key;
}

const char16* FTranslator::translate(const char16* key) {
    // The cast selects the const overload; without it this method would call itself without end.
    return key ? static_cast<const FTranslator*>(this)->translate(key) : nullptr;
}

// The reverse of translate, with no index to help: it walks the buckets one by one. When several
// keys share a text, the answer follows bucket order, not the order of loading. The English pairs
// are consulted only while the table is empty.
const char16* FTranslator::findKey(const char16* text) const {
    if (disabled || !text) return nullptr;
    if (translations->isEmpty()) {
        for (int32 i = 0; i < addedPairs->getCount(); i++) {
            const TranslationEntry& pair = addedPairs->at(i);
            if (sameText(pair.text, text)) return pair.key;
        }
        return nullptr;
    }
    for (int32 b = 0; b < translations->getBucketCount(); b++)
        for (auto* node = translations->getBucket(b).head; node; node = node->next)
            if (sameText(node->value.text, text)) return node->value.key;
    return nullptr;
}

// Compares the shown text with the keys, not with their translations. For "Delete Bass?" the key
// "Delete %s?" shares 7 units and then has its "%s", so it counts as a format; "Delete" shares 6.
// The format key is also the longest match and so appears twice in the result, once in each group.
std::vector<FTranslator::KeyPair> FTranslator::findCandidateKeys(const char16* text) const {
    std::vector<KeyPair> formats;
    std::vector<KeyPair> longest;
    size_t best = 0;
    for (int32 b = 0; b < translations->getBucketCount(); b++)
        for (auto* node = translations->getBucket(b).head; node; node = node->next) {
            const char16* key = node->value.key;
            size_t common = 0;
            if (text)
                while (key[common] && text[common] && key[common] == text[common]) common++;
            if (common == 0) continue;
            // Reading one unit past common stays inside the key: it happens only when key[common]
            // is '%', so the next unit is at worst the terminator.
            if (key[common] == u'%' && key[common + 1] == u's') formats.push_back({key, node->value.text});
            // A longer match discards the shorter ones gathered so far; an equal one joins them.
            if (common > best) {
                longest.clear();
                longest.push_back({key, node->value.text});
                best = common;
            } else if (common == best) {
                longest.push_back({key, node->value.text});
            }
        }
    // Each format match taken from the front goes in front of the result: they end up first, in
    // reverse order of discovery.
    std::vector<KeyPair> result(formats.rbegin(), formats.rend());
    result.insert(result.end(), longest.begin(), longest.end());
    return result;
}

bool FTranslator::hasTranslations() const {
    return !translations->isEmpty();
}

int32 FTranslator::countLanguages() const {
    return languages->getCount();
}

const char16* FTranslator::getLanguageName(int32 index) const {
    return languages->at(index).name;
}

const char8* FTranslator::getLanguageCodeAt(int32 index) const {
    return languages->at(index).code;
}

int32 FTranslator::getLanguageIndex() const {
    for (int32 i = 0; i < languages->getCount(); i++)
        if (sameCode(languages->at(i).code, languageCode)) return i;
    // Zero is also the first language's index, so a caller cannot tell a miss from a match there.
    return 0;
}

const char8* FTranslator::getLanguageCode() const {
    if (languageCode) return languageCode;
    return FLocale::getLanguageCode(FLocale::instance()->getSystemLanguageIndex());
}

void FTranslator::clearTranslations() {
    translations->removeAll();
}

// Answers 0 in every case, so the result does not show whether the language was added. Codes are
// compared by their first two characters: after "pt", a "ptb" is ignored.
int32 FTranslator::addLanguage(const char8* code, const char16* name) {
    if (!code || !name) return 0;
    for (int32 i = 0; i < languages->getCount(); i++)
        if (sameLanguage(languages->at(i).code, code)) return 0;
    LanguageEntry entry;
    // Copies are needed because the caller's strings need not outlive the load; loadFile, for one,
    // reads into a local buffer.
    entry.name = storeWide(name);
    entry.code = storeNarrow(code);
    if (entry.name && entry.code) languages->add(entry);
    return 0;
}

// Sorts a string by its code, compared exactly. With "de" as the current code, a "de" text goes
// into the hash table, a "us" text that differs from its key into the English pairs, and a "fr"
// text is refused. With "us" as the current code, the first branch takes the "us" texts.
int32 FTranslator::addString(const char16* key, const char8* code, const char16* text) {
    if (!key || !code || !text) return kResultFalse;
    if (sameCode(code, languageCode)) {
        const bool isKey = text[0] == u'=' && text[1] == 0;
        // Tested before anything is copied, so a repeated key costs no pool space.
        if (translations->contains(TranslationEntry{key, nullptr})) return kResultFalse;
        TranslationEntry entry;
        entry.key = storeWide(key);
        // For "=" the entry's text is the stored key itself, without a second copy.
        entry.text = isKey ? entry.key : storeWide(text);
        if (!entry.key || !entry.text) return kResultFalse;
        translations->add(entry);
        return kResultOk;
    }
    if (sameCode(code, FLocale::getLanguageCode(0))) {
        // "=" is the key itself here too: stored as a display text it would be shown as "=".
        const bool isKey = text[0] == u'=' && text[1] == 0;
        if (isKey || sameText(key, text)) return kResultFalse;
        TranslationEntry pair;
        pair.key = storeWide(key);
        pair.text = storeWide(text);
        if (!pair.key || !pair.text) return kResultFalse;
        // Repeated keys are not filtered out here; translate searches from the front, so the first
        // pair added is the one shown.
        addedPairs->add(pair);
        return kResultOk;
    }
    return kResultFalse;
}

tresult FTranslator::queryInterface(const TUID& iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (iid == FUnknown::iid || iid == ITranslator::iid || iid == ITranslator::kOtherClassId) {
        addRef();
        *obj = static_cast<ITranslator*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

// Language names in the table are not read, so it adds strings without changing the list of
// languages. The reserved value is set to 0 after a failed read as well.
tresult FTranslator::loadStringTable(const void* data, int32 size, int32* reserved) {
    const bool read = loadMemory(data, size, false);
    if (reserved) *reserved = 0;
    return read ? kResultOk : kResultFalse;
}

tresult FTranslator::getLanguageCode(char8* out) {
    if (!out) return kResultOk;
    const char8* code = static_cast<const FTranslator*>(this)->getLanguageCode();
    if (!code) code = "";
    // Codes are two letters; a longer one is cut so that three bytes always suffice.
    std::strncpy(out, code, 2);
    // strncpy writes no terminator when the code fills both bytes, so it is set here. The caller's
    // buffer must hold three bytes.
    out[2] = 0;
    return kResultOk;
}

// The size counts units, terminator included: with a size of 4, "Save" comes out as "Sav". A cut
// text still answers kResultOk, and a key without a text in strict mode gives an empty string.
tresult FTranslator::translateToBuffer(const char16* key, char16* out, int32 size) {
    if (!key || !out || size <= 0) return kInvalidArgument;
    const char16* text = static_cast<const FTranslator*>(this)->translate(key);
    if (!text) {
        out[0] = 0;
        return kResultOk;
    }
    int32 n = 0;
    for (; n < size - 1 && text[n]; n++) out[n] = text[n];
    out[n] = 0;
    return kResultOk;
}

// A table id that was loaded before answers kResultOk at once, without reading again. With a null
// id the resource is read on each call.
tresult FTranslator::loadStringTableResource(void* module, const char16* resourceName, const char8* tableId) {
    if (tableId) {
        for (CmLink* link = const_cast<CmLink*>(loadedTableIds->getHead()); link; link = link->next) {
            auto* id = static_cast<CmString*>(link->object);
            const char8* text = id->getString().text8();
            if (text && std::strcmp(text, tableId) == 0) return kResultOk;
        }
    }
    if (!resourceName) return kResultFalse;
    MsResource resource(MsResource::kData, resourceName, static_cast<HInstance>(module));
    if (!loadResource(resource, false)) return kResultFalse;
    // Recorded only after a complete read, so a table that failed part-way can be tried again; the
    // strings it already added are kept and win.
    if (tableId) loadedTableIds->append(new CmString(tableId));
    return kResultOk;
}

// The code takes effect even when the path is null and nothing is read. The pointer is kept, not a
// copy.
bool FTranslator::loadLanguageFile(const char8* code, FNPath* path) {
    active = true;
    languageCode = code;
    if (!path) return false;
    return loadFile(*path, true);
}

bool FTranslator::loadFile(FNPath& path, bool readLanguageNames) {
    if (disabled) return false;
    FNFileSystem* files = FNFileSystem::instance();
    const int64 size = files->getFileSize(&path);
    // The upper limit also keeps the later cast to int32 in range: 64 MiB is 67,108,864 bytes.
    if (size <= 0 || size > kMaxTableFileSize) return false;
    FStream* stream = files->openStream(&path, FFileSystem::kRead, nullptr);
    if (!stream) return false;
    std::string bytes(static_cast<size_t>(size), '\0');
    const int64 read = stream->readRaw(bytes.data(), size);
    files->closeStream(stream);
    if (read <= 0) return false;
    // The count actually read is passed on, so after a short read the reader does not see the zero
    // bytes that fill the rest of the buffer.
    return loadMemory(bytes.data(), static_cast<int32>(read), readLanguageNames);
}

bool FTranslator::loadResource(MsResource& resource, bool readLanguageNames) {
    if (disabled) return false;
    if (resource.getSize() <= 0) return false;
    FMemoryStream* stream = resource.openStream();
    if (!stream) return false;
    // The stream reads the module's bytes in place: the reader works on them directly.
    const bool read = loadMemory(stream->getData(), static_cast<int32>(stream->getSize()), readLanguageNames);
    // Released only after the reader has finished, since it works on the stream's own data.
    stream->release();
    return read;
}

bool FTranslator::loadMemory(const void* data, int32 size, bool readLanguageNames) {
    if (disabled) return false;
    StringTableReader reader(this, static_cast<const uint8*>(data), size < 0 ? 0 : static_cast<uint32>(size),
                             readLanguageNames);
    return reader.read(true);
}

bool FTranslator::start(bool disable) {
    active = true;
    disabled = disable;
    if (disabled) return false;
    // Comes before the tables are read, because addString keeps or drops each string by the
    // current code.
    readLanguageConfig();
    FNPath file(kTableName, FNPath::kProgramFolder, FPath::kFile);
    if (!loadFile(file, true)) {
        // After a file read part-way the built-in table adds what it lacks; entries and languages
        // already there win.
        MsResource resource(MsResource::kData, kTableName, nullptr);
        loadResource(resource, true);
    }
    // Has to follow the loading, as it checks the code against the languages the tables named.
    const bool asian = checkLanguage();
    FLanguagePreference::file(*this);
    return asian;
}

bool FTranslator::loadLanguage(const char8* code) {
    active = true;
    languageCode = code;
    FNPath file(kTableName, FNPath::kProgramFolder, FPath::kFile);
    if (loadFile(file, true)) return true;
    MsResource resource(MsResource::kData, kTableName, nullptr);
    return loadResource(resource, true);
}

void FTranslator::readLanguageConfig() {
    languageCode = codeBuffer;
    codeBuffer[0] = codeBuffer[1] = codeBuffer[2] = 0;
    const std::string native = nativePathOf(kLanguageFileName, FNPath::kUserDataFolder);
    const int fd = native.empty() ? -1 : ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        // Outside data: two bytes are read, never more.
        size_t got = 0;
        // read may deliver fewer bytes than asked for, or be interrupted by a signal, so the loop
        // goes on until both bytes are there, the file ends or an error occurs.
        while (got < kLanguageFileBytes) {
            const ssize_t n = ::read(fd, codeBuffer + got, kLanguageFileBytes - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        if (got < kLanguageFileBytes) codeBuffer[0] = 0;
        ::close(fd);
    }
    codeBuffer[2] = 0;
    // Catches a missing or short file as well as a zero byte among the two, since each makes the
    // string shorter than 2. A file holding "de" and a line break still gives "de".
    if (std::strlen(codeBuffer) != kLanguageFileBytes)
        languageCode = FLocale::getLanguageCode(FLocale::instance()->getLanguageIndex());
}

bool FTranslator::checkLanguage() {
    bool offered = false;
    for (int32 i = 0; i < languages->getCount() && !offered; i++)
        offered = sameLanguage(languages->at(i).code, languageCode);
    if (!offered) {
        // The English pairs stay. If "de" was chosen and the tables offer "us" and "fr", the code
        // becomes "us", and the "us" texts set aside during loading are still found by translate.
        clearTranslations();
        languageCode = FLocale::getLanguageCode(0);
    }
    FLocale* locale = FLocale::instance();
    locale->setLanguageIndex(FLocale::findLanguageByCode(languageCode));
    return FLocale::getLanguageTraits(locale->getLanguageIndex());
}

// Leaves the current code and the loaded tables alone, so the running program keeps its language
// until it is started again.
bool FTranslator::setLanguage(int32 index) {
    if (disabled || index < 0 || index >= languages->getCount()) return false;
    const char8* code = languages->at(index).code;
    if (sameCode(code, languageCode)) return false;
    FNPath folder(nullptr, FNPath::kUserDataFolder, FPath::kFolder);
    FNFileSystem* files = FNFileSystem::instance();
    if (!files->fileExists(&folder)) files->createFolder(&folder);
    const std::string native = nativePathOf(kLanguageFileName, FNPath::kUserDataFolder);
    const std::string bytes(code,
                            std::strlen(code) < kLanguageFileBytes ? std::strlen(code) : kLanguageFileBytes);
    // Cleared so that an old error is not reported as the reason. When the path is empty the write
    // is not attempted, errno stays 0 and the fixed message is used.
    errno = 0;
    // Written beside and renamed over the old file: a failed write leaves the stored language whole.
    const bool stored = !native.empty() && fdurable::replaceWithBytes(native, bytes, kLanguageFileMode);
    if (!stored) {
        // Copied before the strings are built, since the calls that build them may change errno.
        const int error = errno;
        String reason(error != 0 ? std::strerror(error) : "The settings folder is not available.");
        reason.toWideString(kCodePageUtf8);
        String text;
        text.printf(FTranslatedString::get(kNotStoredText), reason.text16());
        askUser(text.text16(), AlertKinds::kWarning, nullptr);
        return false;
    }
    askUser(FTranslatedString::get(kRestartText), AlertKinds::kInformation, nullptr);
    return true;
}
