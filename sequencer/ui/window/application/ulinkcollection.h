// Link collections: the lists of named links the Help menu shows ("urls.xml", "help-urls.xml",
// the credits list), and the menu controller that puts one collection into a menu and opens
// the link of a chosen entry.
//
// The file form: root element "LinkCollection"; an optional "languages" element lists the
// language codes the file has texts for (child elements, their text or "code" attribute); each
// "entry" element has an "id" attribute and children named after a language code or "all" that
// hold the elements "title", "url" and "category". Each such child of the chosen language or
// "all" is one entry (an entry element with both gives two); an entry element without "id"
// gives none. The language is the current UI language when the file lists it, else "us". Files come from the
// program's folder, but are read as outside data: at most kMaxEntries entries are kept and texts are taken as
// they are.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

#include <string>
#include <vector>

class FNPath;
class IPluxStream;
class UKeyCode;
class UMenu;

class ULinkCollectionEntry : public CmObject {
public:
    FOBJECT_TYPE(ULinkCollectionEntry, CmObject)

    String identifier;
    String title;
    String url;
    String category;

    bool isSeparator() const;
};

class ULinkCollection : public CmObject {
public:
    FOBJECT_TYPE(ULinkCollection, CmObject)

    static constexpr int32 kMaxEntries = 1000;

    ULinkCollection() = default;
    ULinkCollection(const ULinkCollection&) = delete;
    ULinkCollection& operator=(const ULinkCollection&) = delete;
    ~ULinkCollection() override;

    // True when the stream holds a link collection (root element "LinkCollection"); the entries
    // read replace the ones held. False leaves the collection empty.
    bool load(IPluxStream* stream);
    // The same for a whole document in memory.
    bool loadFromText(const char8* text, int32 length);
    // The language code texts are taken for: the current UI language when listed, else "us";
    // set before load to choose another one (tests).
    void setLanguage(const char8* code) { language = code ? code : ""; }

    int32 countEntries() const { return static_cast<int32>(entries.size()); }
    // Null when out of range.
    ULinkCollectionEntry* getEntry(int32 index) const;
    void removeAll();

private:
    std::vector<ULinkCollectionEntry*> entries; // one reference each
    std::string language;                       // empty: the UI language
};

// The folder relative link targets are resolved against (the program's folder).
class ILinkPathProvider {
public:
    virtual ~ILinkPathProvider() = default;
    virtual bool getBaseFolder(FNPath& folder) = 0;
};

class LinkCollectionMenuController : public CmObject {
public:
    FOBJECT_TYPE(LinkCollectionMenuController, CmObject)

    // The menu items' flag: they keep their own enabled state (asked of no target).
    static constexpr int32 kFixedEnable = 0x40;

    // pathProvider is not owned (may be null: links are taken as absolute).
    LinkCollectionMenuController(int32 firstCommandId, ILinkPathProvider* pathProvider);
    LinkCollectionMenuController(const LinkCollectionMenuController&) = delete;
    LinkCollectionMenuController& operator=(const LinkCollectionMenuController&) = delete;
    ~LinkCollectionMenuController() override;

    // Reads the collection from the file, once: later calls do nothing and answer whether the
    // first one succeeded. A missing or unreadable file leaves the collection empty.
    bool loadLinks(const FNPath& path);
    bool isLoaded() const { return loaded; }
    ULinkCollection& getCollection() { return collection; }
    int32 getFirstCommandId() const { return firstCommandId; }

    // One item per entry: title, tag firstCommandId + index, this controller as target,
    // kFixedEnable, disabled when the entry has no link; "Separator" entries become separators;
    // an entry with a category goes into the submenu of that title (found among the menu's
    // items, else appended where the category's first entry comes).
    void fillMenu(UMenu* menu);
    // Opens the link of the entry at index; false when it has none or it could not be opened.
    bool openLink(int32 index);
    // "MenuSelect" of one of its tags opens that entry's link (answers 1); "MenuCanSelect" of
    // one of its tags answers 1; anything else 0.
    int32 handleMessage(FMessage* message) override;
    // The help key: opens the first entry with a link; true when one was opened.
    bool handleKey(const UKeyCode& key);

    // The link target of the entry: an http, https or file URL as it is, else the text as a
    // path below the provider's folder; false for a separator, an entry without a link, a link
    // of any other scheme ("mailto:", "javascript:") and a relative link that leaves the folder
    // ("..").
    bool getLinkTarget(int32 index, String& target) const;

    // Test seam: called instead of the system's URL handler; null restores it.
    using OpenHook = bool (*)(const String& target);
    static void setOpenHook(OpenHook hook);

private:
    ULinkCollection collection;
    int32 firstCommandId;
    ILinkPathProvider* pathProvider;
    bool loaded = false;
    bool loadedOk = false;
};
