/*
 * Turns help locators, menu choices and manual names into files and has the system shell open
 * them. Loading a help map fills a locator table and a list of documents; `showHelp` looks a
 * locator up there, builds the page's path below the help folder and opens it. A second list,
 * parsed from XML, feeds a menu whose items come back through `handleMessage` with an index into
 * the entries. Relative names taken from the map, the list or a caller pass through
 * `pathBelowFolder`, which keeps them under their base folder. The instance and the number of the
 * last shown document are shared by the whole process.
 */
#include "sequencer/ui/window/application/uonlinehelp.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/fstandardtexts.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/xml/document.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/controller/ucontroller.h"

#include <fstream>
#include <iterator>

CMOBJECT_REGISTER(UDocumentationEntry, CmObject, 0)
CMOBJECT_REGISTER(UOnlineHelp, CmObject, 0)

namespace {

TRANSLATED(kNoManualTranslated, "Could not find the manual !\n");
TRANSLATED(kNoReaderTranslated, "Could not find Acrobat Reader. Help cannot be displayed.");
TRANSLATED(kDocumentationTranslated, "Documentation");
FTranslatedString& kHelpOkText = FStandardTexts::kOk;

UOnlineHelp* theOnlineHelp = nullptr;
// Kept outside the instance, so it can be asked for before any help is loaded; -1 means no
// document yet.
int32 lastShownDocument = -1;

const OneTimeProcedure onlineHelpShutDown(false, &UOnlineHelp::destroyInstance, "UOnlineHelp", 50);

// Documentation lists nest their entries a few levels down; deeper trees are not walked.
constexpr int32 kMaxListDepth = 16;

void helpAlert(const String& text) {
    UAlertController::alert(text.text16(), UAlertController::kWarning, FTranslatedString::get(kHelpOkText));
}

// The file's bytes, at most UOnlineHelp::kMaxFileSize of them; false when it cannot be read or
// is larger.
bool readHelpFile(const FNPath& path, std::string& out) {
    std::string native;
    if (!FNFileSystem::toNativePath(&path, native)) return false;
    std::ifstream in(native, std::ios::binary);
    if (!in) return false;
    // The size is taken from the end position first, so an oversized file is refused before any of
    // it is read into memory.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size > UOnlineHelp::kMaxFileSize) return false;
    in.seekg(0, std::ios::beg);
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A length that differs from the measured size means the read stopped early or the file
    // changed meanwhile; such content is refused.
    return static_cast<std::streamoff>(out.size()) == size;
}

// The path of a relative text below folder, component by component ("/" or "\" between them):
// false for an empty or absolute text and for one with a ".." component, so that nothing named
// in a help file leaves its folder.
bool pathBelowFolder(const FNPath& folder, const std::u16string& text, int16 kind, FNPath& out) {
    if (text.empty() || text[0] == u'/' || text[0] == u'\\') return false;
    std::vector<std::u16string> parts;
    std::u16string part;
    // Runs one step past the last character so that the final component is closed like the others.
    // Empty and "." components are dropped: "a/./b//c.html" gives "a", "b" and "c.html".
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'/' || text[i] == u'\\') {
            if (part == u"..") return false;
            if (!part.empty() && part != u".") parts.push_back(part);
            part.clear();
        } else if (text[i] == u':' || text[i] < 0x20) {
            // No drive letters, schemes or control characters in a name.
            return false;
        } else {
            part += text[i];
        }
    }
    if (parts.empty()) return false;
    // `out` is written only after the whole text has been accepted, so a refused text leaves it
    // unchanged. All parts but the last become folders; the last one gets `kind`.
    out = folder;
    for (size_t i = 0; i + 1 < parts.size(); ++i) out.append(parts[i].c_str(), FPath::kFolder);
    out.append(parts.back().c_str(), kind);
    return true;
}

std::u16string wideOf(const std::string& text) {
    String wide;
    wide.fromUTF8(text.c_str());
    return std::u16string(wide.text16());
}

bool itemExists(FNPath& path) {
    FNFileSystem* files = FNFileSystem::instance();
    return files && files->exists(&path);
}

// Opens an existing file with its program; false when it could not be opened.
bool openInShell(FNPath& path) {
    std::string native;
    // Existence is checked first, so a missing file is never handed to the shell and the caller
    // gets false.
    if (!itemExists(path) || !FNFileSystem::toNativePath(&path, native)) return false;
    return FShellActions::shellOpen(wideOf(FShellActions::fileUrl(native)).c_str());
}

Element* elementOf(Node* node) {
    return node ? dynamic_cast<Element*>(node) : nullptr;
}

// A missing attribute and an empty one both give an empty string; a caller that must tell them
// apart has to use `findAttribute`.
String attributeOf(Element* element, const char16* name) {
    Attribute* attribute = element->findAttribute(name);
    return attribute ? attribute->value : String();
}

} // namespace

// ---- UDocumentationEntry

UDocumentationEntry::UDocumentationEntry(const String& title, FNPath* path) : title(title), path(path) {}

// Makes its own path object, because each entry releases its path in its destructor.
UDocumentationEntry::UDocumentationEntry(const UDocumentationEntry& other)
    : CmObject(other), title(other.title), path(other.path ? new FNPath(*other.path) : nullptr) {}

UDocumentationEntry::~UDocumentationEntry() {
    if (path) path->release();
}

// ---- UOnlineHelp

const FFileType& UOnlineHelp::helpFileType() {
    static const FFileType type(u"Help File", u"chm ", u"chm", u"chm", u"chm");
    return type;
}

const FFileType& UOnlineHelp::pdfFileType() {
    static const FFileType type(u"PDF File", u"PDF ", u"pdf", u"pdf", u"pdf");
    return type;
}

UOnlineHelp::UOnlineHelp() : helpFolder(new FNPath(FPath::kFolder)) {}

UOnlineHelp::~UOnlineHelp() {
    removeDocumentationEntries();
    helpFolder->release();
}

UOnlineHelp* UOnlineHelp::instance() {
    return theOnlineHelp;
}

// Clears the pointer after the release, so a second call does nothing harmful and a later
// `loadHelpMap` can make a new instance.
bool UOnlineHelp::destroyInstance() {
    if (theOnlineHelp) theOnlineHelp->release();
    theOnlineHelp = nullptr;
    lastShownDocument = -1;
    return true;
}

int32 UOnlineHelp::getLastDocument() {
    return lastShownDocument;
}

void UOnlineHelp::setHelpFolder(const FNPath& folder) {
    *helpFolder = folder;
}

const std::string& UOnlineHelp::getDocumentName(int32 index) const {
    // Static because the function returns a reference, which must stay valid after an out-of-range
    // call.
    static const std::string none;
    return index >= 0 && index < countDocuments() ? documents[static_cast<size_t>(index)] : none;
}

UDocumentationEntry* UOnlineHelp::getDocumentationEntry(int32 index) const {
    return index >= 0 && index < countDocumentationEntries() ? entries[static_cast<size_t>(index)] : nullptr;
}

// A code set with `setLanguage` wins over the locale. Without a locale or a code for it the answer
// is "us", the code for which no suffix is added to names.
std::string UOnlineHelp::languageCode() const {
    if (!language.empty()) return language;
    FLocale* locale = FLocale::instance();
    const char8* code = locale ? FLocale::getLanguageCode(locale->getLanguageIndex()) : nullptr;
    return code ? code : "us";
}

bool UOnlineHelp::loadHelpMap() {
    FNPath folder(FPath::kFolder);
    if (UController* controller = UController::instance())
        folder = controller->getApplicationPath();
    else
        folder.setStandardFolder(FNPath::kProgramFolder, nullptr, false);
    folder.append(kHelpFolderName, FPath::kFolder);
    return loadHelpMap(folder);
}

bool UOnlineHelp::loadHelpMap(const FNPath& folder) {
    // Made before the file is read, so `instance` is not null afterwards even when this call
    // returns false.
    if (!theOnlineHelp) theOnlineHelp = new UOnlineHelp;
    FNPath file(kHelpMapName, folder, FPath::kFile);
    std::string bytes;
    if (!readHelpFile(file, bytes)) return false;
    // The folder has to be set before `applyLanguage`, which looks for the localized document
    // folders in it. That step also runs after a format error, for the documents read up to there.
    theOnlineHelp->setHelpFolder(folder);
    const bool read = theOnlineHelp->readHelpMap(bytes.data(), static_cast<int64>(bytes.size()));
    theOnlineHelp->applyLanguage();
    return read;
}

// A state machine that takes one byte at a time. "<Guide>" followed by "intro: start.html" adds
// the document "Guide" and, if it is the first, maps "intro" to "[0]start.html"; `lookUp` later
// takes that prefix apart again.
bool UOnlineHelp::readHelpMap(const char8* data, int64 size) {
    map.clear();
    enum State { kLineStart, kKey, kValueStart, kValue, kComment, kSkipLine };
    State state = kLineStart;
    std::string key;
    std::string value;
    std::string prefix;
    int32 spaces = 0;
    bool documentLine = false;
    auto isLineEnd = [](char8 c) { return c == '\n' || c == '\r'; };
    // A byte of a key or value: spaces counted before it are kept; too long a text skips the line.
    auto append = [&](std::string& text, char8 c) {
        // Spaces are only counted until another character follows, so inner spaces survive while
        // those at the end of a key or value disappear.
        text.append(static_cast<size_t>(spaces), ' ');
        spaces = 0;
        text.push_back(c);
        if (static_cast<int32>(text.size()) > kMaxMapText) state = kSkipLine;
    };
    auto addPair = [&] {
        // An incomplete pair is dropped. A repeated key takes the later value, but once the map is
        // full no assignment is made, not even to an existing key.
        if (!key.empty() && !value.empty() && countMapEntries() < kMaxMapEntries) map[key] = value;
    };
    auto startKey = [&](bool document) {
        key.clear();
        value.clear();
        spaces = 0;
        documentLine = document;
        state = kKey;
    };
    for (int64 i = 0; i < size; ++i) {
        const char8 c = data[i];
        switch (state) {
        case kLineStart:
            if (c == '/') {
                // Looks one byte ahead: two slashes start a comment, while a single one is the
                // first character of a key.
                if (i + 1 < size && data[i + 1] == '/') {
                    ++i;
                    state = kComment;
                } else {
                    startKey(false);
                    key.push_back('/');
                }
            } else if (isLineEnd(c) || c == ' ') {
            } else if (c == '<') {
                startKey(true);
            } else {
                startKey(false);
                append(key, c);
            }
            break;
        case kKey:
            if (c == '>' && documentLine) {
                if (countDocuments() < kMaxDocuments) {
                    // The number is taken before the name is added, so it equals the document's
                    // index in `documents`. When the list is full the prefix stays that of the
                    // last accepted document.
                    prefix = "[" + std::to_string(countDocuments()) + "]";
                    documents.push_back(key);
                }
                state = kLineStart;
            } else if (isLineEnd(c)) {
                // A line that ends before its colon yields no pair.
                state = kLineStart;
            } else if (c == ' ') {
                ++spaces;
            } else if (c == ':') {
                spaces = 0;
                state = kValueStart;
            } else {
                append(key, c);
            }
            break;
        case kValueStart:
            if (isLineEnd(c)) {
                state = kLineStart;
            } else if (c != ' ') {
                value = prefix;
                spaces = 0;
                // Set before `append`, which may switch the state to `kSkipLine` when the text is
                // too long; the other order would undo that.
                state = kValue;
                append(value, c);
            }
            break;
        case kValue:
            // The pair being read is not stored, and nothing after this point is read.
            if (c == ':') return false;
            if (isLineEnd(c)) {
                addPair();
                state = kLineStart;
            } else if (c == ' ') {
                ++spaces;
            } else {
                append(value, c);
            }
            break;
        case kComment:
        case kSkipLine:
            if (isLineEnd(c)) state = kLineStart;
            break;
        }
    }
    // Stores the last pair when the data ends without a line break.
    if (state == kValue) addPair();
    return true;
}

// Renames documents in place, so their indexes, and with them the "[n]" prefixes in the map, stay
// valid. With the code "de", "Guide" becomes "Guide_de" only if that folder exists.
void UOnlineHelp::applyLanguage() {
    const std::string code = languageCode();
    if (code == "us") return;
    for (std::string& name : documents) {
        FNPath localized(FPath::kFolder);
        if (!pathBelowFolder(*helpFolder, wideOf(name + "_" + code), FPath::kFolder, localized)) continue;
        if (itemExists(localized)) name += "_" + code;
    }
}

// Splits a stored value into document and topic. With two documents, "[1]start.html" gives
// document 1 and "start.html".
bool UOnlineHelp::lookUp(const char8* locator, int32& document, std::string& topic) const {
    document = 0;
    topic = locator ? locator : "";
    auto found = map.find(topic);
    if (found == map.end()) return false;
    topic = found->second;
    if (!topic.empty() && topic[0] == '[') {
        const size_t close = topic.find(']', 1);
        if (close != std::string::npos) {
            int64 index = 0;
            // Stops once the number reaches `kMaxDocuments`, so a long row of digits cannot
            // overflow. Characters other than digits are passed over.
            for (size_t i = 1; i < close && index < kMaxDocuments; ++i)
                if (topic[i] >= '0' && topic[i] <= '9') index = index * 10 + (topic[i] - '0');
            topic.erase(0, close + 1);
            // A number beyond the list is lowered to the last document; with no documents that
            // would be -1, which the next line raises to 0.
            document = static_cast<int32>(std::min<int64>(index, countDocuments() - 1));
            if (document < 0) document = 0;
        }
    }
    return true;
}

bool UOnlineHelp::getTopicPage(int32 document, const std::string& topic, FNPath& page) const {
    FNPath folder(FPath::kFolder);
    if (!pathBelowFolder(*helpFolder, wideOf(getDocumentName(document)), FPath::kFolder, folder))
        return false;
    // "/pages/a.html#part" becomes "pages/a.html". The leading slashes must go because
    // `pathBelowFolder` refuses absolute texts. A topic with nothing left, such as "#part", is
    // refused there as empty.
    std::string file = topic.substr(0, topic.find('#'));
    file.erase(0, file.find_first_not_of("/\\"));
    return pathBelowFolder(folder, wideOf(file), FPath::kFile, page);
}

bool UOnlineHelp::showHelp(const char8* locator) {
    if (!locator) locator = "";
    UController* controller = UController::instance();
    // Comes before the check for documents, so the locator can be displayed even when no help map
    // was loaded.
    if (controller && controller->getModifiers() == 7) {
        String text(kLocatorText);
        text.append(String(locator));
        helpAlert(text);
        return true;
    }
    if (documents.empty()) {
        helpAlert(String(FTranslatedString::get(kNoManualTranslated)));
        return false;
    }
    int32 document = 0;
    std::string topic;
    const bool mapped = lookUp(locator, document, topic);
    // One viewer shows one document at a time: a topic of another document replaces it.
    lastShownDocument = document;
    // For an unmapped locator `lookUp` has left the locator itself in `topic` and 0 in `document`,
    // so both contents locators open the page of the first document. A map line for either of them
    // takes precedence.
    if (!mapped) {
        if (topic != kContentsLocator && topic != kIndexLocator) return false;
        topic = String(kContentsPage).text8();
    }
    FNPath page(FPath::kFile);
    // The result does not depend on the page: a mapped locator returns true even if its page is
    // missing or cannot be opened.
    if (getTopicPage(document, topic, page)) openInShell(page);
    return true;
}

void UOnlineHelp::removeDocumentationEntries() {
    for (UDocumentationEntry* entry : entries) entry->release();
    entries.clear();
}

bool UOnlineHelp::loadDocumentationList(FNPath* file, IHelpConditions* conditions) {
    // Entries already loaded are kept, whereas `readDocumentationList` replaces them.
    if (!entries.empty() || !file) return false;
    std::string bytes;
    if (!readHelpFile(*file, bytes)) return false;
    const FNPath folder(file->getFolder().text16(), FPath::kFolder);
    return readDocumentationList(bytes.data(), static_cast<int64>(bytes.size()), folder, conditions);
}

bool UOnlineHelp::readDocumentationList(const char8* data, int64 size, const FNPath& folder,
                                        IHelpConditions* conditions) {
    // The old entries go first, so after a failure the list is empty rather than stale.
    removeDocumentationEntries();
    if (!data || size <= 0 || size > kMaxFileSize) return false;
    FMemoryStream stream;
    int32 written = 0;
    if (stream.write(data, static_cast<int32>(size), &written) != kResultOk || written != size) return false;
    // Writing leaves the stream at its end; the parser has to start at the beginning.
    stream.rewind();
    Document document;
    if (!document.load(&stream) || !document.getRoot()) return false;
    const String code(languageCode().c_str());

    // The "doc" elements in document order; each one's "translation" children below it.
    auto fileOf = [&](Element* element, FNPath& out) {
        const String file = attributeOf(element, u"file");
        return pathBelowFolder(folder, std::u16string(file.text16()), FPath::kFile, out);
    };
    // Adds at most one entry for a "doc" element. An entry without a title, or whose file would
    // leave the folder, is dropped together with its translations.
    auto readDoc = [&](Element* doc) {
        const String condition = attributeOf(doc, u"condition");
        // Tests for the attribute itself, so an empty condition is still put to `conditions`.
        if (doc->findAttribute(u"condition") && (!conditions || !conditions->holds(condition.text8())))
            return;
        String title = attributeOf(doc, u"title");
        FNPath path(FPath::kFile);
        if (title.isEmpty() || !fileOf(doc, path)) return;
        for (int32 i = 0; i < doc->countChildren(); ++i) {
            Element* translation = elementOf(doc->getChild(i));
            if (!translation || !(translation->name == u"translation")) continue;
            if (!(attributeOf(translation, u"id") == code)) continue;
            const String translatedTitle = attributeOf(translation, u"title");
            FNPath translated(FPath::kFile);
            // A translation counts only if it has a title and its file exists, and then replaces
            // title and path together. If several match the language, the last usable one wins.
            // The untranslated file is not checked here; a missing one shows up when its menu item
            // is chosen.
            if (translatedTitle.isEmpty() || !fileOf(translation, translated) || !itemExists(translated))
                continue;
            title = translatedTitle;
            path = translated;
        }
        if (countDocumentationEntries() < kMaxDocumentationEntries)
            entries.push_back(new UDocumentationEntry(title, new FNPath(path)));
    };
    // An explicit stack instead of recursion. The root has depth 0 and elements down to depth 15
    // are visited; a "doc" is collected and not searched for further ones.
    std::vector<std::pair<Element*, int32>> stack{{document.getRoot(), 0}};
    std::vector<Element*> docs;
    while (!stack.empty()) {
        auto [element, depth] = stack.back();
        stack.pop_back();
        if (element->name == u"doc") {
            docs.push_back(element);
            continue;
        }
        if (depth + 1 >= kMaxListDepth) continue;
        // Pushed from last to first, so that the first child is taken off the stack first and the
        // document order is kept.
        for (int32 i = element->countChildren() - 1; i >= 0; --i)
            if (Element* child = elementOf(element->getChild(i))) stack.push_back({child, depth + 1});
    }
    for (Element* doc : docs) readDoc(doc);
    return true;
}

UMenu* UOnlineHelp::createDocumentationMenu(FNPath* file, IHelpConditions* conditions) {
    // The result is not needed: when entries were loaded earlier the call returns false, and the
    // menu is built from those.
    loadDocumentationList(file, conditions);
    if (entries.empty()) return nullptr;
    auto* menu = new UMenu(String(FTranslatedString::get(kDocumentationTranslated)));
    // The items keep their own enabled state: the help answers only "MenuSelect".
    for (int32 i = 0; i < countDocumentationEntries(); ++i)
        menu->addItem(entries[size_t(i)]->title, i, this, String(),
                      uint32(UMenuItem::kItemStatic) | uint32(UMenuItem::kItemEnabled));
    return menu;
}

// Receives the choice from the documentation menu. The tag is an index into the current entries,
// so reading another list changes what the items of an existing menu open.
int32 UOnlineHelp::handleMessage(FMessage* message) {
    if (!message || !message->isMessage(UMenuItem::kSelectMessage)) return 0;
    const int64 index = message->getInt(UMenuItem::kTagAttribute);
    // The range is checked on the 64-bit value, before the cast could cut a large tag down to a
    // valid index.
    UDocumentationEntry* entry = index >= 0 && index < countDocumentationEntries()
                                     ? getDocumentationEntry(static_cast<int32>(index))
                                     : nullptr;
    if (!entry || !entry->path || !openInShell(*entry->path))
        helpAlert(String(FTranslatedString::get(kNoManualTranslated)));
    // The message counts as handled even when the entry could not be opened, since the user has
    // been told.
    return 1;
}

bool UOnlineHelp::openManual(const char16* name, FNPath* folder, bool checkOnly) {
    if (!name || !*name) return false;
    FNPath base(FPath::kFolder);
    if (folder) {
        base = *folder;
    } else {
        if (UController* controller = UController::instance())
            base = controller->getApplicationPath();
        else
            base.setStandardFolder(FNPath::kProgramFolder, nullptr, false);
        base.append(kDocumentationFolderName, FPath::kFolder);
    }
    const std::string code = languageCode();
    const std::u16string extension = u"." + std::u16string(pdfFileType().getExtension().text16());
    std::u16string file(name);
    const bool suffixed = code != "us";
    if (suffixed) file += u"_" + wideOf(code);
    FNPath manual(FPath::kFile);
    bool named = pathBelowFolder(base, file + extension, FPath::kFile, manual);
    // Falls back to the plain name: for "Manual" and "de", "Manual_de.pdf" is tried first and then
    // "Manual.pdf". `manual` then holds the second path, which is the one the alert shows.
    if (named && !itemExists(manual) && suffixed)
        named = pathBelowFolder(base, std::u16string(name) + extension, FPath::kFile, manual);
    if (!named || !itemExists(manual)) {
        if (!checkOnly) {
            String text(FTranslatedString::get(kNoManualTranslated));
            String shown;
            manual.getFullPath(shown);
            text.append(shown);
            helpAlert(text);
        }
        return false;
    }
    // A mere check ends here, before anything is opened.
    if (checkOnly) return true;
    if (!openInShell(manual)) {
        helpAlert(String(FTranslatedString::get(kNoReaderTranslated)));
        return false;
    }
    return true;
}
