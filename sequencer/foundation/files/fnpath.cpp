/*
 * Holds a path on disk as folder text plus a name and converts it to and from full text, storage,
 * standard folders and relative form. The two parts are joined without adding a separator, so a
 * folder followed by a name has to end in "\"; parsing, loading and the child constructor all
 * restore that rule. Full texts enter through parse, while questions about the disk go to the one
 * FNFileSystem. makeRelativeTo and resolveAgainst are counterparts: what the first writes as "..\"
 * steps, the second walks back from the same base. The standard folder provider and the two
 * application folder names are shared by the whole process without a lock, so they should be set
 * before paths that depend on them are built.
 */
#include "sequencer/foundation/files/fnpath.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/ffilesystem.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/foundation/streams/fstream.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

CMOBJECT_REGISTER(FNPath, FPath, 0)

namespace {

// Name given to a path that has none when makeUniqueName runs; it is translated at that moment.
FTranslatedString kUntitled = {WideLiteralCache::instance()->wideString("Untitled"), nullptr};

// Not owned and read at each setStandardFolder call, so the provider has to stay alive until
// another one or null is installed.
IStandardFolders* standardFolders = nullptr;
// Both names must be set before the default user data folder can be resolved; while either is
// empty, that lookup fails.
String makerFolderName;
String applicationFolderName;

std::u16string nPathUnits(const ConstString& text) {
    return std::u16string(text.text16(), text.length());
}

// $name when set and absolute, else fallback below the home folder.
std::string environmentFolder(const char* name, const char* homeRelative) {
    const char* value = getenv(name);
    // A relative value counts as unset, because the resulting folder would otherwise depend on the
    // working directory.
    if (value && value[0] == '/') return value;
    // Without a home fallback an empty text is returned and the caller chooses its own default, as
    // the temporary folder does with "/tmp".
    if (!homeRelative) return std::string();
    const char* home = getenv("HOME");
    if (!home || home[0] != '/') return std::string();
    return std::string(home) + "/" + homeRelative;
}

// Finds a standard folder from the environment and fixed locations, without checking that it
// exists; setStandardFolder does that. The user data folder is assembled in program form and
// returned from its own case. The other cases collect an operating-system text, which loses its
// trailing "/" and is converted at the end.
bool defaultStandardFolder(int32 which, String& out) {
    std::string native;
    switch (which) {
    case FNPath::kUserDataFolder: {
        if (makerFolderName.isEmpty() || applicationFolderName.isEmpty()) return false;
        native = environmentFolder("XDG_CONFIG_HOME", ".config");
        if (native.empty()) return false;
        String application(applicationFolderName);
        FNFileSystem::instance()->makeValidName(application, 0, true);
        String maker(makerFolderName);
        FNFileSystem::instance()->makeValidName(maker, 0, true);
        out = FNFileSystem::fromNativePath(native.c_str());
        out.append(u"\\");
        out.append(maker);
        out.append(u"\\");
        out.append(application);
        out.append(u"_64");
        return true;
    }
    case FNPath::kTempFolder:
        native = environmentFolder("TMPDIR", nullptr);
        if (native.empty()) native = "/tmp";
        break;
    case FNPath::kProgramFolder: {
        char buffer[PATH_MAX];
        // readlink writes no terminating zero, so the text is taken by the returned length.
        ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
        if (n <= 0) return false;
        native.assign(buffer, static_cast<size_t>(n));
        // Cuts the program's own file name: "/opt/app/run" gives "/opt/app". A program directly in
        // the root keeps "/" instead of becoming empty.
        size_t slash = native.rfind('/');
        native = slash == 0 ? std::string("/") : native.substr(0, slash);
        break;
    }
    case FNPath::kSystemFolder:
        native = "/usr/lib";
        break;
    case FNPath::kDocumentsFolder:
        native = environmentFolder("XDG_DOCUMENTS_DIR", "Documents");
        if (native.empty()) return false;
        break;
    default:
        return false;
    }
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    out = FNFileSystem::fromNativePath(native.c_str());
    return true;
}

// Splits at "\" and drops empty parts, so "\a\\b\" and "a\b" both give "a", "b". The result
// therefore no longer tells an absolute folder from a relative one; makeRelativeTo has to test
// that on the text itself.
std::vector<std::u16string> splitFolder(const std::u16string& folder) {
    std::vector<std::u16string> parts;
    size_t start = 0;
    while (start < folder.size()) {
        size_t end = folder.find(u'\\', start);
        if (end == std::u16string::npos) end = folder.size();
        if (end > start) parts.push_back(folder.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace

FNPath::FNPath(int16 pathKind) {
    kind = pathKind;
}

FNPath::FNPath(const char16* fullPath, int16 pathKind) {
    // Set before parsing, because parse changes the kind to kFolder when the text names a root.
    kind = pathKind;
    FNPath::parse(fullPath);
}

FNPath::FNPath(const char16* nameText, int32 standardFolder, int16 pathKind, const char16* subFolder,
               bool create) {
    kind = pathKind;
    name.assign(nameText ? nameText : u"");
    // The result is not reported: when the standard folder cannot be had, the folder stays empty
    // and the path is just the bare name. A caller that must know calls setStandardFolder itself.
    setStandardFolder(standardFolder, subFolder, create);
}

// Parent "\a\" + "b" with the name "c" gives the folder "\a\b\". A parent without a name
// contributes its folder alone, and the root "\" gets no second separator. An empty parent leaves
// the new path relative.
FNPath::FNPath(const char16* nameText, const FNPath& parent, int16 pathKind) {
    kind = pathKind;
    folder = parent.folder;
    if (!parent.name.isEmpty()) {
        folder.append(parent.name);
        folder.append(u"\\");
    } else if (!folder.isEmpty() && !folder.endsWith(ConstString(u"\\"))) {
        folder.append(u"\\");
    }
    name.assign(nameText ? nameText : u"");
}

// Takes the cached size along, which assign leaves alone.
FNPath::FNPath(const FNPath& other) : FPath(other), cachedSize(other.cachedSize) {}

FNPath::FNPath(IPath& source) {
    assignFrom(source);
}

FNPath::FNPath(const FNPath& base, const FNPath& target) {
    // When base is no folder or target is not absolute, nothing is filled in and the path stays
    // empty.
    makeRelativeTo(base, target);
}

FNPath& FNPath::assign(const FNPath& other) {
    if (this == &other) return *this;
    name = other.name;
    kind = other.kind;
    fileType.assign(other.fileType);
    folder = other.folder;
    return *this;
}

bool FNPath::isEqual(const CmObject* other) const {
    return other == this || (other && other->isTypeOf("FNPath") && compare(other) == 0);
}

// Orders by folder first and name second, so paths of one folder sort together. Kind and file type
// do not count. The split does: folder "\a\b\" with an empty name differs from folder "\a\" with
// the name "b", although both mean the same place. Null and objects of other types give -1, which
// makes isEqual false for them.
int32 FNPath::compare(const CmObject* other) const {
    if (!other || !other->isTypeOf("FNPath")) return -1;
    const FNPath* path = static_cast<const FNPath*>(other);
    int32 result = folder.compare(path->folder, ConstString::kCaseSensitive);
    if (result != 0) return result < 0 ? -1 : 1;
    result = name.compare(path->name, ConstString::kCaseSensitive);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

// The order of the fields is the stored format and must match load. The constant 1 is the style
// number that tells load that a plain folder text with "\" separators follows.
bool FNPath::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    return stream && stream->writeStringRecord(name) && fileType.save(archive) && stream->writeInt32(1) &&
           stream->writeInt16(kind) && stream->writeStringRecord(folder);
}

// Reads what save writes and also accepts styles 0 and 2; any other style fails. Fields are read
// straight into the object, so a failed load can leave a new name or file type behind.
bool FNPath::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    int32 style = 0;
    int16 storedKind = 0;
    if (!stream || !stream->readStringRecord(name) || !fileType.load(archive) || !stream->readInt32(style) ||
        !stream->readInt16(storedKind))
        return false;
    kind = storedKind;
    folder.assign(u"");
    switch (style) {
    case 0: {
        // The older form kept a volume record that is of no use any more.
        int16 a = 0, c = 0;
        int32 b = 0;
        // The values are dropped but must still be read past, so that whatever follows the path in
        // the stream is read from the right position. The folder stays empty for this style.
        if (!stream->readInt16(a) || !stream->readInt32(b) || !stream->readInt16(c) || !stream->skip(32))
            return false;
        break;
    }
    case 1:
    case 2:
        if (!stream->readStringRecord(folder)) return false;
        // Style 2 differs from style 1 only in using "/" as its separator.
        if (style == 2) folder.replaceChars(u"/", u'\\');
        break;
    default:
        return false;
    }
    // Without the separator, folder "\a" and name "b" would join to "\ab".
    if (!folder.isEmpty() && !name.isEmpty() && !folder.endsWith(ConstString(u"\\"))) folder.append(u"\\");
    return true;
}

// Empty texts and kind 0 are left out; restoreAttributes turns their absence back into the same
// values.
bool FNPath::storeAttributes(FAttributes& attributes) {
    if (!name.isEmpty()) attributes.setString("Name", name);
    if (!folder.isEmpty()) attributes.setString("Path", folder);
    if (kind != 0) attributes.setInt("Type", kind);
    if (!isFolder() && fileType.isSet()) {
        FAttributes* type = new FAttributes;
        fileType.storeAttributes(*type);
        attributes.setObject("FileType", type, true);
    }
    return true;
}

bool FNPath::restoreAttributes(FAttributes& attributes) {
    if (!attributes.getString("Name", name)) name.assign(u"");
    if (!attributes.getString("Path", folder)) folder.assign(u"");
    int16 storedKind = 0;
    kind = attributes.getInt("Type", storedKind) ? storedKind : 0;
    if (!isFolder())
        if (FAttributes* type = attributes.getAttributes("FileType")) fileType.restoreAttributes(*type);
    // Starts at 1 so that a missing "PathType", which storeAttributes does not write, means that
    // the folder already uses "\".
    int32 style = 1;
    if (attributes.getInt("PathType", style) && style != 1) folder.replaceChars(u"/", u'\\');
    if (!folder.isEmpty() && !name.isEmpty() && !folder.endsWith(ConstString(u"\\"))) folder.append(u"\\");
    return true;
}

CmObject* FNPath::clone() const {
    return new FNPath(*this);
}

bool FNPath::isAbsolute() const {
    return FNFileSystem::instance()->isAbsolutePath(const_cast<FNPath*>(this));
}

void FNPath::setFullPath(const char16* path, int16 newKind) {
    kind = newKind;
    parse(path);
}

bool FNPath::isCaseSensitive() const {
    return true;
}

bool FNPath::isRootPath(const char16* text) const {
    return FNFileSystem::instance()->isRootPath(text);
}

bool FNPath::makeValid(char16 replacement) {
    FNFileSystem::instance()->makeValidName(name, replacement, true);
    FNFileSystem::instance()->makeValidFolderPath(folder, replacement);
    return true;
}

int32 FNPath::getCachedSize() const {
    return cachedSize < 0 ? 0 : cachedSize;
}

// Copies the two parts one behind the other. Their combined length may be 259 at most, which
// leaves the last of the 260 units for the terminator; a longer path gives an empty text instead
// of a cut one.
void FNPath::getNativePath(char16* buffer) const {
    if (!buffer) return;
    buffer[0] = 0;
    int32 folderLength = folder.length(), nameLength = name.length();
    if (folderLength + nameLength >= kMaxNativePath) return;
    if (folderLength) folder.copyTo16(buffer, 0, folderLength);
    if (nameLength) name.copyTo16(buffer + folderLength, 0, nameLength);
    buffer[folderLength + nameLength] = 0;
}

// Splits a full text at its last separator after turning "/" into "\", removing one leading ".\"
// and one trailing "\". "/home/a/b.txt" becomes folder "\home\a\" and name "b.txt"; "a/b/" becomes
// "a\" and "b". Null changes nothing. The kind is left to the caller except for a root.
void FNPath::parse(const char16* text) {
    if (!text) return;
    std::u16string value = text;
    for (char16& c : value)
        if (c == u'/') c = u'\\';
    if (value.size() >= 2 && value[0] == u'.' && value[1] == u'\\') value.erase(0, 2);
    // The size test keeps the root "\" from being emptied.
    if (value.size() > 1 && value.back() == u'\\') value.pop_back();
    // A root has no name to split off, so the whole text becomes the folder and the kind is forced
    // to kFolder.
    if (isRootPath(value.c_str())) {
        folder.assign(value.c_str());
        name.assign(u"");
        kind = kFolder;
        return;
    }
    size_t separator = value.rfind(u'\\');
    if (separator == std::u16string::npos) {
        folder.assign(u"");
        name.assign(value.c_str());
    } else if (separator == 0) {
        folder.assign(u"\\");
        name.assign(value.c_str() + 1);
    } else {
        folder.assign(value.c_str(), static_cast<int32>(separator + 1));
        name.assign(value.c_str() + separator + 1);
    }
}

bool FNPath::getDefaultStandardFolder(int32 which, String& out) {
    return defaultStandardFolder(which, out);
}

// An installed provider replaces the defaults completely: a folder it does not know is a failure,
// with no second try. The base folder must exist or, with create, be made. For base "\tmp" and
// subfolder "x" the folder becomes "\tmp\x\".
bool FNPath::setStandardFolder(int32 which, const char16* subFolder, bool create) {
    String base;
    bool known = standardFolders ? standardFolders->getStandardFolder(which, base)
                                 : defaultStandardFolder(which, base);
    if (!known) return false;
    FNPath candidate(base.text16(), kFolder);
    FNFileSystem* system = FNFileSystem::instance();
    if (!system->folderExists(&candidate) && !(create && system->createFolder(&candidate))) return false;
    String folderText;
    candidate.getFullPath(folderText);
    if (!folderText.endsWith(ConstString(u"\\"))) folderText.append(u"\\");
    if (subFolder && subFolder[0]) {
        folderText.append(subFolder);
        FNPath sub(folderText.text16(), kFolder);
        // A missing subfolder is an error only when it was to be created; without create the path
        // is set although the subfolder may not exist.
        if (create && !system->folderExists(&sub) && !system->createFolder(&sub)) return false;
        if (!folderText.endsWith(ConstString(u"\\"))) folderText.append(u"\\");
    }
    // Assigned last, so a failure above leaves this path unchanged. Name and kind are not touched
    // on success either.
    folder = folderText;
    return true;
}

// Keeps a name that is still free, otherwise tries "name-NN" with rising numbers: "Song.wav"
// becomes "Song-01.wav". Nothing is created on disk, so the name is free only at the moment of the
// check.
bool FNPath::makeUniqueName() {
    FNFileSystem* system = FNFileSystem::instance();
    if (name.isEmpty()) name.assign(FTranslatedString::get(kUntitled));
    auto exists = [&]() { return isFolder() ? system->folderExists(this) : system->fileExists(this); };
    if (!exists()) return true;

    String extension;
    bool hasExtension = getExtension(extension);
    String baseName;
    getNameWithoutExtension(baseName, false);
    if (baseName.isEmpty()) baseName.assign(u"file");

    std::u16string base = nPathUnits(baseName);
    int64 number = 1;
    size_t digits = base.size();
    while (digits > 0 && base[digits - 1] >= u'0' && base[digits - 1] <= u'9') --digits;
    // Continues an existing number instead of adding a second one: "Take-05" is cut to "Take" and
    // counting goes on at 6, giving "Take-06". Digits without a "-" before them belong to the
    // name, so "Mix7" becomes "Mix7-01". At most nine digits are taken as a number; a longer run
    // stays part of the name.
    if (digits < base.size() && digits > 0 && base[digits - 1] == u'-' && base.size() - digits <= 9) {
        number = std::stoll(std::string(base.begin() + digits, base.end())) + 1;
        base.erase(digits - 1);
    }
    int32 limit = hasExtension ? 256 - extension.length() : 257;
    auto cutBase = [&]() {
        int32 l = number > 100 ? limit - 2 : limit;
        if (l < 1) l = 1;
        if (static_cast<int32>(base.size()) > l) base.resize(static_cast<size_t>(l));
    };
    cutBase();
    bool listed = false;
    for (int32 attempt = 0; attempt < 100000; ++attempt) {
        String candidate(base.c_str());
        String suffix;
        suffix.printf(u"-%02lld", static_cast<long long>(number));
        candidate.append(suffix);
        if (hasExtension) {
            candidate.append(u".");
            candidate.append(extension);
        }
        // Must be set before the check, since exists() asks about this very path.
        name = candidate;
        ++number;
        if (!exists()) return true;
        // Folders simply try the next number. Files list the folder at most once per call, after
        // the first numbered name turns out to be taken.
        if (listed || isFolder()) continue;
        // One listing of the folder finds the highest number already taken.
        listed = true;
        FNPath parent(*this);
        parent.goToParent();
        FFileIterator* iterator = system->newIterator(&parent, 0);
        if (!iterator) continue;
        std::u16string wanted = nPathUnits(candidate);
        int64 highest = 0;
        while (FPath* entry = iterator->next()) {
            std::u16string entryName = nPathUnits(entry->getName());
            if (entryName.size() != wanted.size() || wanted.size() < 3) continue;
            String head(entryName.c_str(), static_cast<int32>(entryName.size() - 3));
            if (head.compare(String(wanted.c_str(), static_cast<int32>(wanted.size() - 3)),
                             ConstString::kCaseInsensitive) != 0)
                continue;
            String stem;
            entry->getNameWithoutExtension(stem, false);
            int64 value = stem.getTrailingNumber(0);
            if (value > highest) highest = value;
        }
        delete iterator;
        if (highest + 1 > number) {
            number = highest + 1;
            cutBase();
        }
    }
    return true;
}

// With a file type set, a name in which findExtensionStart(true) finds an extension is kept as it
// is. Otherwise the type's extension is added, and replace first removes the old one together with
// its dot: in "a.txt" the extension starts at 2, so the name is cut at 1.
void FNPath::appendFileTypeExtension(bool replace) {
    if (fileType.isSet() && findExtensionStart(true) >= 0) return;
    if (replace) {
        int32 start = findExtensionStart(false);
        if (start > 0) name.remove(static_cast<uint32>(start - 1));
    }
    int32 room = 259 - fileType.getExtension().length();
    if (name.length() > room && room >= 0) name.remove(static_cast<uint32>(room));
    name.append(u".");
    name.append(fileType.getExtension());
}

// Goes from cheap to expensive: a known extension decides without touching the disk, then the
// content is examined if allowed, and finally the base class decides. A folder ends up with no
// file type.
void FNPath::updateFileType(bool inspectContent) {
    fileType.clear();
    if (kind == kFolder) return;
    int32 start = findExtensionStart(true);
    if (start >= 0) {
        std::u16string extension = nPathUnits(name).substr(static_cast<size_t>(start));
        if (FFileType* known = findFileTypeByExtension(extension.c_str())) {
            fileType.assign(*known);
            return;
        }
    }
    if (inspectContent) {
        FNFileSystem* system = FNFileSystem::instance();
        if (FStream* stream =
                system->openStream(this, FFileSystem::kRead | FFileSystem::kShareRead, nullptr)) {
            FFileType* detected = detectFileType(stream);
            // Closed before the result is tested, so the stream is given back whether or not a
            // type was recognised.
            system->closeStream(stream);
            if (detected) {
                fileType.assign(*detected);
                return;
            }
        }
    }
    FPath::updateFileType(false);
}

// Starts from a copy of base, goes up once for each leading "..\" and then appends the rest. Base
// "\a\b" and "..\c\d.txt" give "\a\c\d.txt". Only leading steps are taken off here; a later ".."
// reaches append like any other part.
FNPath* FNPath::resolveAgainst(const FNPath& base) const {
    if (isAbsolute()) return nullptr;
    FNPath* result = new FNPath(base);
    result->setFileType(fileType);
    std::u16string rest = nPathUnits(folder);
    while (rest.compare(0, 3, u"..\\") == 0) {
        result->goToParent();
        rest.erase(0, 3);
    }
    // makeRelativeTo writes "." for a target equal to its base, so the copy of base is already the
    // answer.
    if (name == u".") return result;
    if (name == u"..") {
        result->goToParent();
        return result;
    }
    for (const std::u16string& part : splitFolder(rest)) result->append(part.c_str(), kFolder);
    result->append(name.text16(), kind);
    return result;
}

bool FNPath::makeAbsolute(const FNPath& base) {
    FNPath* resolved = resolveAgainst(base);
    // False means that the path was absolute already; it is then unchanged.
    if (!resolved) return false;
    FPath::assign(*resolved);
    resolved->release();
    return true;
}

// Drops the folders that base and target share, writes "..\" for each remaining folder of base and
// then the remaining folders of target. Base "\a\b" and target "\a\c\d.txt" share "a", which gives
// the folder "..\c\" and the name "d.txt". False leaves the path unchanged.
bool FNPath::makeRelativeTo(const FNPath& base, const FNPath& target) {
    if (!base.isFolder() || !target.isAbsolute()) return false;
    // Without this case the base itself would come out as "..\" followed by its own name.
    if (base.compare(&target) == 0) {
        folder.assign(u"");
        name.assign(u".");
        kind = target.kind;
        fileType.assign(target.fileType);
        return true;
    }
    String baseText, targetFolder;
    base.getFullPath(baseText);
    targetFolder = target.folder;
    std::vector<std::u16string> from = splitFolder(nPathUnits(baseText));
    // Only the target's folder is split, so its name can never be swallowed by the shared part.
    std::vector<std::u16string> to = splitFolder(nPathUnits(targetFolder));
    bool baseAbsolute = baseText.startsWith(ConstString(u"\\"));
    // No steps can be counted from a relative base, so the absolute target is taken whole. A true
    // result therefore does not prove that the path became relative.
    if (!baseAbsolute) {
        FPath::assign(target);
        return true;
    }
    size_t common = 0;
    while (common < from.size() && common < to.size() && from[common] == to[common]) ++common;
    std::u16string result;
    for (size_t i = common; i < from.size(); ++i) result += u"..\\";
    for (size_t i = common; i < to.size(); ++i) result += to[i] + u"\\";
    folder.assign(result.c_str());
    name = target.name;
    kind = target.kind;
    fileType.assign(target.fileType);
    return true;
}

bool FNPath::makeRelative(const FNPath& base) {
    if (!isAbsolute()) return false;
    // The copy keeps the target's values intact while makeRelativeTo overwrites this object.
    FNPath target(*this);
    return makeRelativeTo(base, target);
}

FNPath* FNPath::fromUnknown(FUnknown* unknown) {
    return castToFNPath(castToCmObject(unknown));
}

void FNPath::setStandardFolders(IStandardFolders* provider) {
    standardFolders = provider;
}

void FNPath::setApplicationFolderNames(const char16* maker, const char16* application) {
    makerFolderName.assign(maker ? maker : u"");
    applicationFolderName.assign(application ? application : u"");
}

FNPath* castToFNPath(CmObject* object) {
    return object && object->isTypeOf("FNPath") ? static_cast<FNPath*>(object) : nullptr;
}

// Only the full path text is stored, not the kind or the file type, which is why
// restoreDefaultPath keeps the caller's kind.
void FNPath::storeAsDefaultPath(const char8* key) const {
    if (!key || !key[0]) return;
    FDefaultPool* pool = FDefaultPool::instance();
    FDefaults* group = pool ? pool->getDefaults(FNPath::kDefaultPathGroup) : nullptr;
    if (!group) return;
    String text;
    getFullPath(text);
    group->setString(key, text.text16());
}

bool FNPath::restoreDefaultPath(const char8* key) {
    if (!key || !key[0]) return false;
    FDefaultPool* pool = FDefaultPool::instance();
    FDefaults* group = pool ? pool->getDefaults(FNPath::kDefaultPathGroup, 0, false) : nullptr;
    const char16* stored = group ? group->getString(key) : nullptr;
    if (!stored) return false;
    // Copied first: parsing must not read the pool's buffer while the path changes.
    String text(stored);
    // Saved because parse turns the kind into kFolder when the stored text is a root.
    int16 keptKind = kind;
    int16 keptFlags = flags;
    folder.assign(static_cast<const char16*>(nullptr));
    name.assign(static_cast<const char16*>(nullptr));
    parse(text.text16());
    kind = keptKind;
    flags = keptFlags;
    fileType.clear();
    return true;
}
