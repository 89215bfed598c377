#include "sequencer/foundation/files/fshellactions.h"

#include "sequencer/base/objects/diaglog.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace {

IFileSelector* theSelector = nullptr;
int16 lastSelectorType = 0;

bool spawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return false;
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    // The opener may run for as long as it likes; it is only reaped, never waited for here.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

FShellActions::Spawner theSpawner = &spawnDetached;

bool spawn(std::vector<std::string> argv) {
    return theSpawner(argv);
}

bool nativeText(FPath* path, std::string& out) {
    return path && FNFileSystem::toNativePath(path, out) && !out.empty();
}

// Control characters have no place in a program name or an address (nor blanks in an address):
// an opener could split or misread them.
bool isUnsafeInArgument(const std::string& text, bool isAddress) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F || (isAddress && c == ' ')) return true;
    return false;
}

// The native path of a "file://" URL of the local host; false for other hosts and broken escapes.
bool decodeFileUrl(const std::string& url, std::string& out) {
    std::string rest = url.substr(7);
    if (rest.rfind("localhost/", 0) == 0) rest.erase(0, 9);
    if (rest.empty() || rest[0] != '/') return false;
    return FNFileSystem::percentDecode(rest, out, true) && out.find('\0') == std::string::npos;
}

bool startsWithIgnoringCase(const std::string& text, const char* prefix) {
    return strncasecmp(text.c_str(), prefix, strlen(prefix)) == 0;
}

FNPath* asNative(FPath* path) {
    return castToFNPath(path);
}

// The key 'Default Path for ".ext" Files' of a type, with the extension in the ANSI page.
bool buildDefaultPathKey(const CmContainer* types, int16 index, String& key) {
    if (!types || index < 0 || index >= types->count()) return false;
    CmObject* entry = types->at(index);
    if (!entry || !entry->isTypeOf("FFileType")) return false;
    String extension(static_cast<FFileType*>(entry)->getExtension());
    extension.toMultiByte();
    key.assign("Default Path for \".");
    key.append(extension.text8());
    key.append("\" Files");
    key.toMultiByte();
    return true;
}

int32 runSelector(int32 mode, const char16* title, const CmContainer* types, int16 initialType,
                  FPath* callerStart, FObject* setting1, FObject* setting2, CmContainer* results,
                  FNPath** first) {
    *first = nullptr;
    FNPath* start = asNative(callerStart);
    String key;
    bool keyBuilt = false;
    if (!start) keyBuilt = FShellActions::defaultPathKey(types, initialType, key, start);
    if (!theSelector) return 0;

    FileSelectorRequest request;
    request.mode = mode;
    request.title = title;
    request.types = types;
    request.initialType = initialType;
    request.start = start;
    request.setting1 = setting1;
    request.setting2 = setting2;
    CmLinkedList chosen;
    chosen.setOwnership(CmContainer::kOwning);
    int16 chosenType = initialType;
    int32 count = theSelector->run(request, chosen, chosenType);
    FNPath* firstChosen = count > 0 ? castToFNPath(chosen.at(0)) : nullptr;
    if (!firstChosen) return 0;
    count = chosen.count();
    lastSelectorType = chosenType;
    firstChosen->addRef();
    *first = firstChosen;
    if (results)
        for (int32 i = 0; i < count; ++i) {
            CmObject* path = chosen.at(i);
            path->addRef();
            results->add(path);
        }

    FShellActions::rememberChosenFolder(*firstChosen, callerStart, keyBuilt ? &key : nullptr);
    return count;
}

} // namespace

void FShellActions::setSpawner(Spawner spawner) {
    theSpawner = spawner ? spawner : &spawnDetached;
}

void FShellActions::setFileSelector(IFileSelector* selector) {
    theSelector = selector;
}

IFileSelector* FShellActions::getFileSelector() {
    return theSelector;
}

int16 FShellActions::getLastSelectorType() {
    return lastSelectorType;
}

void FShellActions::setLastSelectorType(int16 index) {
    lastSelectorType = index;
}

void FShellActions::rememberChosenFolder(const FNPath& chosen, FPath* callerStart, const String* key) {
    if (FNPath* given = asNative(callerStart)) {
        given->assign(chosen);
        given->goToParent();
    } else if (key) {
        FNPath* shared = sharedDefaultPath();
        shared->assign(chosen);
        shared->goToParent();
        shared->storeAsDefaultPath(key->text8());
    }
}

FNPath* FShellActions::sharedDefaultPath() {
    static FNPath* shared = new FNPath(FPath::kFolder);
    return shared;
}

std::string FShellActions::fileUrl(const std::string& nativePath) {
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : nativePath) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            url.push_back(static_cast<char>(c));
        } else {
            url.push_back('%');
            url.push_back(hex[c >> 4]);
            url.push_back(hex[c & 15]);
        }
    }
    return url;
}

void FShellActions::revealInShell(FPath* path) {
    std::string native;
    if (!nativeText(path, native) || !FNFileSystem::instance()->exists(path)) return;
    // The file manager is opened on the item's folder: xdg-open has no way to select an item.
    if (!path->isFolder()) {
        FNPath folder(*asNative(path));
        folder.goToParent();
        if (!nativeText(&folder, native)) return;
    }
    spawn({"xdg-open", fileUrl(native)});
}

bool FShellActions::openWith(const char16* program, FPath* path) {
    std::string native;
    if (!nativeText(path, native) || !FNFileSystem::instance()->fileExists(path)) return false;
    if (!program || !program[0]) return spawn({"xdg-open", fileUrl(native)});
    std::string programText = utf16ToUtf8(program);
    // A program name never starts an option list, and the path is absolute, so neither can be
    // taken for an option.
    if (programText.empty() || programText[0] == '-' || isUnsafeInArgument(programText, false)) return false;
    return spawn({programText, native});
}

bool FShellActions::shellOpen(const char16* item) {
    if (!item || !item[0]) return false;
    std::string text = utf16ToUtf8(item);
    if (startsWithIgnoringCase(text, "http://") || startsWithIgnoringCase(text, "https://")) {
        if (isUnsafeInArgument(text, true)) return false;
        return spawn({"xdg-open", text});
    }
    if (startsWithIgnoringCase(text, "file://")) {
        std::string native;
        if (!decodeFileUrl(text, native)) return false;
        struct stat info;
        if (stat(native.c_str(), &info) != 0) return false;
        return spawn({"xdg-open", fileUrl(native)});
    }
    FNPath path(item, FPath::kFile);
    std::string native;
    if (!nativeText(&path, native) || native[0] != '/' || !FNFileSystem::instance()->fileExists(&path))
        return false;
    return spawn({"xdg-open", fileUrl(native)});
}

namespace {

constexpr const char* kMailScheme = "mailto:";
constexpr const char* kShellLogArea = "Shell";

bool isMailLocalCharacter(unsigned char c) {
    return std::isalnum(c) || std::strchr(".!#$%&'*+/=?^_`{|}~-", c) != nullptr;
}

// The address without a leading "mailto:"; empty when it is no mail address.
std::string mailAddressText(const char16* address) {
    if (!address) return std::string();
    std::string text = utf16ToUtf8(address);
    if (startsWithIgnoringCase(text, kMailScheme)) text.erase(0, std::strlen(kMailScheme));
    const size_t at = text.find('@');
    if (at == std::string::npos || at == 0 || at + 1 >= text.size() ||
        text.find('@', at + 1) != std::string::npos)
        return std::string();
    const std::string local = text.substr(0, at);
    const std::string domain = text.substr(at + 1);
    if (local[0] == '.' || local[0] == '-' || domain[0] == '.' || domain[0] == '-') return std::string();
    for (unsigned char c : local)
        if (!isMailLocalCharacter(c)) return std::string();
    for (unsigned char c : domain)
        if (!std::isalnum(c) && c != '.' && c != '-') return std::string();
    const size_t dot = domain.find('.');
    if (dot == std::string::npos || dot + 1 >= domain.size()) return std::string();
    return text;
}

// The text with every byte that keep refuses written as %XX.
template <class Keep> std::string percentEncoded(const std::string& text, Keep keep) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (keep(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

// The address as the part of a mail link before "?": the local part's characters that a link
// reads as delimiters ("?" starts the header fields, "&" and "=" split them, "%" escapes, "#" a
// fragment) are percent-encoded, so an address can never add a header (say "?cc=") or a decoded
// character to the mail it opens.
std::string mailLinkAddress(const std::string& address) {
    return percentEncoded(address, [](unsigned char c) { return std::strchr("#%&/=?^`{|}", c) == nullptr; });
}

// Every byte but the unreserved ones as %XX.
std::string percentEncodeQuery(const std::string& text) {
    return percentEncoded(text, [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
    });
}

} // namespace

bool FShellActions::isMailAddress(const char16* address) {
    return !mailAddressText(address).empty();
}

bool FShellActions::mailTo(const char16* address, const char16* subject) {
    const std::string text = mailAddressText(address);
    if (text.empty()) {
        diagLog(kShellLogArea, "a mail address that is none was not opened");
        return false;
    }
    std::string url = std::string(kMailScheme) + mailLinkAddress(text);
    if (subject && subject[0]) url += "?subject=" + percentEncodeQuery(utf16ToUtf8(subject));
    return spawn({"xdg-open", url});
}

bool FShellActions::resolveShellLink(FPath* path) {
    FNPath* native = asNative(path);
    std::string text;
    if (!native || !nativeText(native, text)) return false;
    const String& name = native->getName();
    int32 dot = name.findPrev(name.length() - 1, u'.');
    if (dot < 0) return false;
    String extension;
    name.extract(extension, dot);
    if (extension.compare(ConstString(u".lnk"), ConstString::kCaseInsensitive) != 0) return false;
    struct stat info;
    if (lstat(text.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return false;
    char target[PATH_MAX];
    if (!realpath(text.c_str(), target)) return false;
    String program = FNFileSystem::fromNativePath(target);
    if (program.length() >= FNPath::kMaxNativePath) return false;
    native->parse(program.text16());
    native->setFileType(FFileType());
    return true;
}

bool FShellActions::defaultPathKey(const CmContainer* types, int16 index, String& key, FNPath*& start) {
    if (!buildDefaultPathKey(types, index, key)) return false;
    FNPath* shared = sharedDefaultPath();
    if (shared->restoreDefaultPath(key.text8())) start = shared;
    return true;
}

int32 FShellActions::selectFiles(const char16* title, CmContainer& results, const CmContainer* types,
                                 int16 initialType, FPath* start, FObject* setting1, FObject* setting2) {
    FNPath* first = nullptr;
    int32 count = runSelector(FileSelectorRequest::kOpenFiles, title, types, initialType, start, setting1,
                              setting2, &results, &first);
    if (first) first->release();
    return count;
}

FNPath* FShellActions::selectFileToSave(const char16* title, const CmContainer* types, int16 initialType,
                                        FPath* start, FObject* setting1, FObject* setting2) {
    FNPath* first = nullptr;
    runSelector(FileSelectorRequest::kSaveFile, title, types, initialType, start, setting1, setting2, nullptr,
                &first);
    return first;
}

FNPath* FShellActions::selectFileToSave(const char16* title, FFileType* type, FPath* start) {
    CmLinkedList types;
    if (type) types.add(type);
    return selectFileToSave(title, &types, 0, start);
}

FNPath* FShellActions::selectFileToOpen(const char16* title, FFileType* type, FPath* start) {
    CmLinkedList types;
    if (type) types.add(type);
    return selectFileToOpen(title, &types, 0, start);
}

FNPath* FShellActions::selectFileToOpen(const char16* title, const CmContainer* types, int16 initialType,
                                        FPath* start) {
    FNPath* first = nullptr;
    runSelector(FileSelectorRequest::kOpenFile, title, types, initialType, start, nullptr, nullptr, nullptr,
                &first);
    return first;
}

FNPath* FShellActions::selectFolder(const char16* title, FPath* start) {
    FNPath* from = asNative(start);
    if (!from) from = FNFileSystem::instance()->getGlobalDefaultPath();
    if (!theSelector) return nullptr;
    FileSelectorRequest request;
    request.mode = FileSelectorRequest::kSelectFolder;
    request.title = title;
    request.start = from;
    CmLinkedList chosen;
    chosen.setOwnership(CmContainer::kOwning);
    int16 chosenType = 0;
    if (theSelector->run(request, chosen, chosenType) <= 0) return nullptr;
    FNPath* folder = castToFNPath(chosen.at(0));
    // The folder may have gone while the selector was open.
    if (!folder || !FNFileSystem::instance()->folderExists(folder)) return nullptr;
    folder->addRef();
    if (from) from->assign(*folder);
    return folder;
}
