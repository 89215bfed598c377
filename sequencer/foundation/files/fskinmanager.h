// `FSkinPack` and `FSkinManager`: the installed skin packs and the one in use, in their least
// form: the list of packs with their paths and names, the pack made current after a skin loaded,
// the default skin's path and the validation hook. Finding the packs on disk and reading their
// descriptions come with the skin description reader.
//
// One skin manager per process, made by the application layer at start-up and destroyed when
// the application shuts down; `FSkinManager::instance` answers it while it lives. The manager
// owns its packs. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class CmArray;
class FNPath;
class FPath;
class UIDescription;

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

    String skinName;
    String author;
    String contact;
    String comment;

private:
    FPath* path = nullptr;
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

    // Adds a pack for the path unless an equal one is listed (then true as well); false when it
    // does not validate.
    virtual bool addPack(const FNPath& path);
    // Whether the skin at the path is a skin for this application; with verbose the reasons are
    // shown. The least form accepts every path.
    virtual bool validatePath(const FNPath& path, bool verbose);
    // Whether a pack for the path is listed.
    bool contains(const FNPath& path) const;
    int32 countPacks() const;
    FSkinPack* getPack(int32 index) const;
    // Makes the pack for the path current, adding it when it is not listed. The description
    // that loaded gives the pack its names once descriptions can be read.
    void setCurrentPack(const FNPath& path, UIDescription* description);
    FSkinPack* getCurrentPack() const { return currentPack; }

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
