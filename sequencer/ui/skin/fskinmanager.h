// `FSkinPack` and `FSkinManager`: the installed skin packs and the one in use. A skin pack is a
// folder holding "skin.xml", a skin description XML file or a resource archive holding
// "skin.xml". The manager finds the packs in the "Skins" folder of the program folder (else in a
// folder "skins" up to three folders above it, never at a volume root), keeps those whose header
// names this application, offers them in a menu and hands a chosen one to the application, which
// loads it.
//
// One skin manager per process, made by the application layer at start-up and destroyed when
// the application shuts down; `FSkinManager::instance` answers it while it lives. The manager
// owns its packs. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class CmArray;
class FFileType;
class FMessage;
class FNPath;
class FPath;
class UBitmap;
class UIDescription;
class UMenuItem;
class UStringListValue;

// One skin pack: the path of its description file (the XML file, the archive, or a folder's
// "skin.xml") and the names its description gives.
class FSkinPack : public CmObject {
public:
    FOBJECT_TYPE(FSkinPack, CmObject)

    // Keeps a copy of the path.
    explicit FSkinPack(const FNPath& path);
    ~FSkinPack() override;
    FSkinPack(const FSkinPack&) = delete;
    FSkinPack& operator=(const FSkinPack&) = delete;

    // Another pack with an equal path.
    bool isEqual(const CmObject* other) const override;
    CmObject* clone() const override { return nullptr; }

    FPath* getPath() const { return path; }
    // The skin's name, " - " and the path's name.
    String getDisplayName() const;

    // The four header texts and the preview bitmap of the pack's description.
    void readAttributes(const UIDescription& description);
    // The header bitmap "Preview-Bitmap" (a reference of the pack's own); null without one.
    UBitmap* getPreview() const { return preview; }

    String skinName;
    String author;
    String contact;
    String comment;

private:
    FPath* path = nullptr;
    UBitmap* preview = nullptr;
};

class FSkinManager : public CmObject {
public:
    FOBJECT_TYPE(FSkinManager, CmObject)

    // Becomes the instance until it is destroyed.
    FSkinManager();
    ~FSkinManager() override;
    FSkinManager(const FSkinManager&) = delete;
    FSkinManager& operator=(const FSkinManager&) = delete;

    static FSkinManager* instance();
    CmObject* clone() const override { return nullptr; }

    // The folder scanned in the program folder, the one looked for above it, and a folder pack's
    // description file.
    static constexpr const char16* kSkinsFolder = u"Skins";
    static constexpr const char16* kSkinsFolderAbove = u"skins";
    static constexpr const char16* kSkinFileName = u"skin.xml";
    // The pack the application scans for at start-up as its default skin.
    static constexpr const char16* kDefaultSkinName = u"skin";
    // Posted to the manager itself when a skin menu entry was chosen; "path" holds the pack's path.
    static constexpr const char8* kLoadSkinMessage = "loadSkin";
    static constexpr const char8* kPathAttribute = "path";
    // The header texts a pack is known by; a pack naming another "Application" is not listed.
    static constexpr const char8* kApplicationProperty = "Application";
    static constexpr const char8* kSkinNameProperty = "Skin-Name";
    static constexpr const char8* kAuthorProperty = "Author";
    static constexpr const char8* kContactProperty = "Contact";
    static constexpr const char8* kCommentProperty = "Comment";
    // A skin description file: "XML File", extension "xml", MIME type "text/xml".
    static const FFileType& xmlFileType();

    // Finds the packs (see above) and adds each valid one not yet listed, in folder listing
    // order. A pack named defaultName (without extension) becomes the default skin; the later
    // of two such wins. Answers the number of packs.
    int32 scan(const char16* defaultName);
    // An XML file, a resource archive, or a folder holding "skin.xml".
    bool isSkinCandidate(const FNPath& path) const;

    // Adds a pack for the path unless an equal one is listed (then true as well); false when it
    // does not validate.
    virtual bool addPack(const FNPath& path);
    // `validate` of a pack on the path that is not listed.
    virtual bool validatePath(const FNPath& path, bool verbose);
    // Whether the pack's description reads as a skin meant for this application: its header
    // alone is read (through the pack's own file system), and an "Application" text, when
    // there is one, must hold the application's name (letter case ignored). The pack takes the
    // description's names. With verbose the reasons are shown in alerts.
    virtual bool validate(FSkinPack& pack, bool verbose);
    // Whether a pack for the path is listed.
    bool contains(const FNPath& path) const;
    int32 countPacks() const;
    FSkinPack* getPack(int32 index) const;
    // Makes the pack for the path current, adding it when it is not listed. The description
    // that loaded gives the pack its names once descriptions can be read.
    void setCurrentPack(const FNPath& path, UIDescription* description);
    FSkinPack* getCurrentPack() const { return currentPack; }

    // One text per pack (the display names in pack order), selecting the current pack's index;
    // one reference for the caller.
    UStringListValue* buildMenu() const;
    // A menu titled "Skins" with one entry per pack (tag: the pack's index) sending its
    // "MenuSelect" to target; the current pack's entry is checked. One reference for the caller.
    UMenuItem* newSkinMenuItem(FObject* target) const;
    // "MenuSelect" ("Tag": a pack's index) posts "loadSkin" with the pack's path to the manager;
    // "loadSkin" has the application load that skin with its error alerts shown.
    int32 handleMessage(FMessage* message) override;

    // The path of the pack named like the default skin; empty while there is none.
    const FNPath& getDefaultSkinPath() const { return *defaultSkinPath; }
    void setDefaultSkinPath(const FNPath& path);

private:
    // A listed pack equal to pack, or null.
    FSkinPack* findEqual(const FSkinPack& pack) const;

    CmArray* packs = nullptr;
    FSkinPack* currentPack = nullptr;
    FNPath* defaultSkinPath = nullptr;
};
