// `UOnlineHelp`: context help, the documentation list and the manuals.
//
// Context help: a window, help button or help switch carries a help locator (a short narrow
// text). The help map "help map.txt" in the "Help" folder of the application folder translates a
// locator into a help document and a topic inside it. The map lists document lines ("<name>")
// and mapping lines ("locator: topic"); each topic belongs to the document line above it (lines
// before the first belong to document 0); "//" starts a comment line; a ":" inside a value is a
// format error that ends the reading. Keys and values hold at most kMaxMapText characters (a
// value with its "[n]" document prefix): a longer line is skipped whole.
//
// On this system a help document "X" is a folder "X" of HTML pages in the help folder, in place
// of a compiled help file "X.chm". A topic opens as the "file" URL of its page through
// `FShellActions` (xdg-open with an argument vector); a topic that would leave its document's
// folder, or a page or folder that is missing, shows nothing, as a missing help file does. The
// locators "toc" and "index" open the document's "index.html".
//
// The documentation list (the application uses "helpdocuments.xml") describes documents offered
// in a "Documentation" menu: "doc" elements with "file" and "title" (and an optional "condition"
// the caller's `IHelpConditions` is asked about), each with "translation" children ("id" a
// language code, "file", "title") that replace them for the user's language. Files are relative
// to the list's folder and may not leave it. Manuals are PDF files in the "documentation" folder,
// in the user's language where one exists ("name_code.pdf"), else "name.pdf".
//
// One process-wide instance, made by the first `loadHelpMap`; the exit procedure "UOnlineHelp"
// releases it. Every file is outside input: sizes and counts are bounded. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

#include <string>
#include <unordered_map>
#include <vector>

class FFileType;
class FNPath;
class UMenu;

// Whether a "condition" of a documentation entry holds (the application asks the skin).
class IHelpConditions {
public:
    virtual ~IHelpConditions() = default;
    virtual bool holds(const char8* condition) = 0;
};

class UDocumentationEntry : public CmObject {
public:
    CMOBJECT_CLASS(UDocumentationEntry, CmObject)

    UDocumentationEntry() = default;
    UDocumentationEntry(const String& title, FNPath* path);
    UDocumentationEntry(const UDocumentationEntry& other);
    UDocumentationEntry& operator=(const UDocumentationEntry&) = delete;
    ~UDocumentationEntry() override;
    CmObject* clone() const override { return new UDocumentationEntry(*this); }

    String title;
    FNPath* path = nullptr; // owned
};

class UOnlineHelp : public CmObject {
public:
    CMOBJECT_CLASS(UOnlineHelp, CmObject)

    static constexpr const char16* kHelpFolderName = u"Help";
    static constexpr const char16* kHelpMapName = u"help map.txt";
    static constexpr const char16* kDocumentationFolderName = u"documentation";
    static constexpr const char16* kContentsPage = u"index.html";
    static constexpr const char8* kContentsLocator = "toc";
    static constexpr const char8* kIndexLocator = "index";
    static constexpr const char16* kNoManualText = u"Could not find the manual !\n";
    static constexpr const char16* kNoReaderText =
        u"Could not find Acrobat Reader. Help cannot be displayed.";
    static constexpr const char16* kLocatorText = u"Help Locator: ";
    static constexpr const char16* kDocumentationTitle = u"Documentation";
    // The longest key or value of the help map.
    static constexpr int32 kMaxMapText = 255;
    // Bounds of the files read: help map and documentation list sizes, documents and entries.
    static constexpr int64 kMaxFileSize = 4 * 1024 * 1024;
    static constexpr int32 kMaxDocuments = 1000;
    static constexpr int32 kMaxMapEntries = 100000;
    static constexpr int32 kMaxDocumentationEntries = 1000;

    // "Help File" (code "chm ", extensions "chm") names a compiled help file, which a help
    // document's folder stands in for here; "PDF File" (code "PDF ", extensions "pdf") a manual.
    static const FFileType& helpFileType();
    static const FFileType& pdfFileType();

    UOnlineHelp();
    UOnlineHelp(const UOnlineHelp&) = delete;
    UOnlineHelp& operator=(const UOnlineHelp&) = delete;
    ~UOnlineHelp() override;

    // The process's help, or null before the first loadHelpMap.
    static UOnlineHelp* instance();
    // Releases the process's help (the exit procedure).
    static bool destroyInstance();

    // Reads "help map.txt" of the application folder's "Help" folder (or of helpFolder); makes
    // the process's help when there is none. False, changing nothing, when the file cannot be
    // read; false after a format error (the entries read before it stay).
    static bool loadHelpMap();
    static bool loadHelpMap(const FNPath& helpFolder);
    // The help map's reader over bytes: replaces the map, appends to the documents. False after a
    // format error.
    bool readHelpMap(const char8* data, int64 size);

    // Shows the help of locator; see the file comment. With the modifiers Shift, Alt and Control
    // held it shows kLocatorText and the locator instead (true); without documents it shows
    // kNoManualText (false). True when the locator is mapped (or is "toc" / "index").
    bool showHelp(const char8* locator);
    // The document index and the topic a locator maps to (the locator itself and 0 when it is not
    // in the map); false when it is not in the map.
    bool lookUp(const char8* locator, int32& document, std::string& topic) const;
    // The page a topic of a document opens: the help folder, the document's folder, the topic's
    // page (its "#" part left off). A topic that begins with "/" names its page from the
    // document's folder, as a compiled help file's "::/" address does from its root. False when
    // the topic would leave the document's folder.
    bool getTopicPage(int32 document, const std::string& topic, FNPath& page) const;

    // Reads a documentation list into the entries (relative to the file's folder); conditions may
    // be null (entries with a condition are then skipped). Nothing and false when entries are
    // loaded already, for no file, or when the file cannot be read or parsed (no entries then).
    bool loadDocumentationList(FNPath* file, IHelpConditions* conditions);
    // The same over the list's bytes, with its folder.
    bool readDocumentationList(const char8* data, int64 size, const FNPath& folder,
                               IHelpConditions* conditions);
    // Loads the list as above; a new "Documentation" menu with one item per entry (tag = index,
    // target = this), or null without entries.
    UMenu* createDocumentationMenu(FNPath* file, IHelpConditions* conditions);
    // "MenuSelect" with "Tag": opens that entry (kNoManualText when it cannot); 1. Else 0.
    int32 handleMessage(FMessage* message) override;
    // The PDF manual name in the user's language (else name itself) in folder (null: the
    // application folder's "documentation"). checkOnly: only whether it exists. A missing manual
    // shows kNoManualText and the path tried (unless checkOnly); a failed open kNoReaderText.
    bool openManual(const char16* name, FNPath* folder, bool checkOnly);

    int32 countDocuments() const { return static_cast<int32>(documents.size()); }
    const std::string& getDocumentName(int32 index) const;
    int32 countMapEntries() const { return static_cast<int32>(map.size()); }
    int32 countDocumentationEntries() const { return static_cast<int32>(entries.size()); }
    // Null out of range.
    UDocumentationEntry* getDocumentationEntry(int32 index) const;
    const FNPath& getHelpFolder() const { return *helpFolder; }
    void setHelpFolder(const FNPath& folder);
    // The document shown last, -1 before any.
    static int32 getLastDocument();
    // The language code names are suffixed with ("us" adds none); empty: the user's language.
    void setLanguage(const char8* code) { language = code ? code : ""; }
    // Documents with a folder of that language ("name_code") in the help folder take its name.
    void applyLanguage();

private:
    FNPath* helpFolder;
    std::unordered_map<std::string, std::string> map;
    std::vector<std::string> documents;
    std::vector<UDocumentationEntry*> entries; // one reference each
    std::string language;

    std::string languageCode() const;
    void removeDocumentationEntries();
};
