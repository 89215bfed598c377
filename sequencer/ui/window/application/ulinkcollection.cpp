/*
 * Reads named links from an XML document into a flat list, shows them as menu items and opens the
 * one chosen. Loading walks the tree once to gather entry elements and settle the language, then
 * turns matching groups into entries. An entry's index ties the rest together: fillMenu adds it to
 * the first command id as the tag, and handleMessage subtracts that id again. Opening goes through
 * getLinkTarget, which accepts a few URL schemes or builds a path below the provider's folder. The
 * links must be loaded before the menu is filled, as fillMenu reads what the collection holds at
 * that moment.
 */
#include "sequencer/ui/window/application/ulinkcollection.h"

#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/xml/document.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/values/menus/umenu.h"

#include <atomic>
#include <cstring>

namespace {

constexpr const char16* kSeparatorId = u"Separator";
constexpr const char8* kFallbackLanguage = "us";
// Entries nest their texts two levels down; deeper trees are not walked.
constexpr int32 kMaxDepth = 8;

// Shared by all controllers in the process, not set per instance.
std::atomic<LinkCollectionMenuController::OpenHook> openHook{nullptr};

Element* asElement(Node* node) {
    return node ? dynamic_cast<Element*>(node) : nullptr;
}

bool nameIs(const Node* node, const char16* name) {
    return node && node->name == name;
}

// Whether the "languages" element lists code: as a child element's name, its text, or its
// "code" / "id" attribute.
bool listsLanguage(Element* languages, const String& code) {
    // For the code "de", a child element named de matches, as does one whose text is de or whose
    // "code" or "id" attribute is de.
    for (int32 i = 0; i < languages->countChildren(); ++i) {
        Element* child = asElement(languages->getChild(i));
        if (!child) continue;
        if (child->name == code) return true;
        String text;
        if (child->getText(text) && text == code) return true;
        for (const char16* key : {u"code", u"id"})
            if (Attribute* attribute = child->findAttribute(key); attribute && attribute->value == code)
                return true;
    }
    return false;
}

// The text of the first element named field among the children of group (empty without one).
String fieldOf(Element* group, const char16* field) {
    String text;
    for (int32 k = 0; k < group->countChildren(); ++k) {
        Element* element = asElement(group->getChild(k));
        if (!element || !nameIs(element, field)) continue;
        element->getText(text);
        // The first element of that name decides, even if its text is empty.
        break;
    }
    return text;
}

// The schemes a link may open; every other is refused.
bool isAllowedUrl(const String& text) {
    std::string narrow = text.text8();
    for (const char8* scheme : {"http://", "https://", "file://"})
        if (narrow.size() >= std::strlen(scheme) &&
            strncasecmp(narrow.c_str(), scheme, std::strlen(scheme)) == 0)
            return true;
    return false;
}

// Whether the text begins with a URL scheme ("name:" before any "/" or "\").
bool hasScheme(const String& text) {
    // "mailto:x" reaches its colon after letters and counts as a scheme. "docs/a:b" stops at the
    // slash and does not, nor does ":x" with nothing before the colon. "C:\x" does count, so a
    // drive path is refused as a link.
    const char16* chars = text.text16();
    for (int32 i = 0; chars[i]; ++i) {
        const char16 c = chars[i];
        if (c == u':') return i > 0;
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!letter && !(i > 0 && ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.')))
            return false;
    }
    return false;
}

// The "entry" elements below element in document order (none inside another entry), and the
// chosen language: wanted when a "languages" element lists it.
void collectEntries(Element* element, int32 depth, const String& wanted, String& chosen,
                    std::vector<Element*>& found) {
    for (int32 i = 0; i < element->countChildren(); ++i) {
        Element* child = asElement(element->getChild(i));
        if (!child) continue;
        if (nameIs(child, u"languages")) {
            // The "languages" element may stand before or after the entries, because load compares
            // groups with the chosen language only after the whole walk.
            if (listsLanguage(child, wanted)) chosen = wanted;
        } else if (nameIs(child, u"entry")) {
            found.push_back(child);
        } else if (depth + 1 < kMaxDepth) {
            // The root's children are read at depth 0 and the last call runs at depth 7, so
            // entries are found up to eight levels below the root. The limit also bounds the
            // recursion for a deeply nested file.
            collectEntries(child, depth + 1, wanted, chosen, found);
        }
    }
}

} // namespace

// ---- ULinkCollectionEntry

bool ULinkCollectionEntry::isSeparator() const {
    return identifier == kSeparatorId;
}

// ---- ULinkCollection

ULinkCollection::~ULinkCollection() {
    removeAll();
}

ULinkCollectionEntry* ULinkCollection::getEntry(int32 index) const {
    if (index < 0 || index >= countEntries()) return nullptr;
    return entries[static_cast<size_t>(index)];
}

void ULinkCollection::removeAll() {
    for (ULinkCollectionEntry* entry : entries) entry->release();
    entries.clear();
}

bool ULinkCollection::loadFromText(const char8* text, int32 length) {
    FMemoryStream stream;
    int32 written = 0;
    // Null or empty text skips the write and reaches load as an empty stream. A short write clears
    // the collection, so a failure does not leave old entries behind.
    if (text && length > 0 && (stream.write(text, length, &written) != kResultOk || written != length)) {
        removeAll();
        return false;
    }
    // Writing leaves the position at the end; without the rewind, load would find nothing to read.
    stream.rewind();
    return load(&stream);
}

bool ULinkCollection::load(IPluxStream* stream) {
    // Clearing first means that each early return below leaves the collection empty.
    removeAll();
    if (!stream) return false;
    Document document;
    if (!document.load(stream)) return false;
    Element* root = document.getRoot();
    if (!nameIs(root, u"LinkCollection")) return false;

    String wanted(language.empty() ? FLocale::getLanguageCode(FLocale::instance()->getLanguageIndex())
                                   : language.c_str());
    // Stays in force when no "languages" element lists the wanted code, even if entries do have
    // groups named after it.
    String chosen(kFallbackLanguage);
    std::vector<Element*> found;
    collectEntries(root, 0, wanted, chosen, found);
    // Each child of an entry named after the language or "all" is one entry of its own, so an
    // entry element with both gives two; an entry element without "id" gives none.
    for (Element* element : found) {
        Attribute* id = element->findAttribute(u"id");
        if (!id) continue;
        // The limit counts entries made, not elements read; once it is reached, the remaining
        // elements add nothing.
        for (int32 i = 0; i < element->countChildren() && countEntries() < kMaxEntries; ++i) {
            Element* group = asElement(element->getChild(i));
            if (!group || !(group->name == chosen || nameIs(group, u"all"))) continue;
            auto* entry = new ULinkCollectionEntry;
            entry->identifier = id->value;
            entry->title = fieldOf(group, u"title");
            entry->url = fieldOf(group, u"url");
            entry->category = fieldOf(group, u"category");
            entries.push_back(entry);
        }
    }
    return true;
}

// ---- LinkCollectionMenuController

LinkCollectionMenuController::LinkCollectionMenuController(int32 firstCommandId,
                                                           ILinkPathProvider* pathProvider)
    : firstCommandId(firstCommandId), pathProvider(pathProvider) {}

LinkCollectionMenuController::~LinkCollectionMenuController() = default;

void LinkCollectionMenuController::setOpenHook(OpenHook hook) {
    openHook.store(hook);
}

bool LinkCollectionMenuController::loadLinks(const FNPath& path) {
    if (loaded) return loadedOk;
    // Set before the file is opened, so a failed attempt is not repeated either.
    loaded = true;
    FNFileSystem* files = FNFileSystem::instance();
    FNPath file(path);
    FStream* stream =
        files ? files->openStream(&file, FFileSystem::kRead | FFileSystem::kShareRead, nullptr) : nullptr;
    if (!stream) return false;
    loadedOk = collection.load(stream);
    files->closeStream(stream);
    return loadedOk;
}

// Appends to what the menu already holds, so a second call on the same menu adds the items again.
void LinkCollectionMenuController::fillMenu(UMenu* menu) {
    if (!menu) return;
    for (int32 i = 0; i < collection.countEntries(); ++i) {
        ULinkCollectionEntry* entry = collection.getEntry(i);
        UMenu* target = menu;
        if (!entry->category.isEmpty()) {
            target = nullptr;
            // The search starts over for each entry, so entries of one category share a submenu
            // even when others stand between them.
            for (int32 k = 0; k < menu->countItems() && !target; ++k) {
                UMenu* sub = UMenu::subMenuOf(menu->getItem(k));
                if (sub && sub->getTitle() == entry->category) target = sub;
            }
            if (!target) {
                target = new UMenu(entry->category);
                menu->insertItem(target);
            }
        }
        // Tags follow the collection index, not the menu position. With a first id of 500, the
        // entries link, separator, link give the tags 500 and 502.
        if (entry->isSeparator())
            target->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
        else
            target->addItem(entry->title, firstCommandId + i, this, String(),
                            kFixedEnable | (entry->url.isEmpty() ? 0u : uint32(UMenuItem::kItemEnabled)));
    }
}

int32 LinkCollectionMenuController::handleMessage(FMessage* message) {
    if (!message) return 0;
    const bool select = message->isMessage(UMenuItem::kSelectMessage);
    if (!select && !message->isMessage(UMenuItem::kCanSelectMessage)) return CmObject::handleMessage(message);
    if (!message->hasAttribute(UMenuItem::kTagAttribute)) return 0;
    // Undoes the tag arithmetic of fillMenu: tag 502 with a first id of 500 is entry 2. A tag
    // outside the collection is answered with 0, as not belonging to this controller.
    const int64 index = message->getInt(UMenuItem::kTagAttribute) - firstCommandId;
    if (index < 0 || index >= collection.countEntries()) return 0;
    if (select) openLink(static_cast<int32>(index));
    // Says that the tag was one of ours, not that the link could be opened.
    return 1;
}

bool LinkCollectionMenuController::handleKey(const UKeyCode&) {
    for (int32 i = 0; i < collection.countEntries(); ++i) {
        String target;
        // The first entry with a target settles the result; if opening it fails, later entries are
        // not tried.
        if (getLinkTarget(i, target)) return openLink(i);
    }
    return false;
}

bool LinkCollectionMenuController::getLinkTarget(int32 index, String& target) const {
    ULinkCollectionEntry* entry = collection.getEntry(index);
    if (!entry || entry->isSeparator() || entry->url.isEmpty()) return false;
    // Must come before hasScheme, which would refuse "http:" like any other scheme.
    if (isAllowedUrl(entry->url)) {
        target = entry->url;
        return true;
    }
    if (hasScheme(entry->url)) return false;
    // A relative link names a file below the provider's folder, component by component; it may
    // not climb out of that folder.
    FNPath path(FPath::kFolder);
    if (!pathProvider || !pathProvider->getBaseFolder(path)) return false;
    const std::u16string text(entry->url.text16());
    std::u16string part;
    std::vector<std::u16string> parts;
    // Runs one step past the last character so that the final component is collected too.
    // "help//./a.html" gives help and a.html, and a leading slash is dropped. A ".." is refused
    // even where a later part would lead back inside.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'/' || text[i] == u'\\') {
            if (part == u"..") return false;
            if (!part.empty() && part != u".") parts.push_back(part);
            part.clear();
        } else {
            part += text[i];
        }
    }
    // Text such as "/" or "." leaves no component, and parts.back() below needs at least one.
    if (parts.empty()) return false;
    FNPath file(path);
    // For "help/de/index.html", help and de are appended as folders and the last component as the
    // file.
    for (size_t i = 0; i + 1 < parts.size(); ++i) file.append(parts[i].c_str(), FPath::kFolder);
    file.append(parts.back().c_str(), FPath::kFile);
    return file.getFullPath(target);
}

bool LinkCollectionMenuController::openLink(int32 index) {
    String target;
    if (!getLinkTarget(index, target)) return false;
    // Read once into a local, so the pointer tested is the one called even if the hook is changed
    // meanwhile.
    if (OpenHook hook = openHook.load()) return hook(target);
    return FShellActions::shellOpen(target.text16());
}
