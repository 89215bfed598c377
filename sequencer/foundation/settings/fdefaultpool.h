// The defaults pool: small persistent settings that components keep from one run to the next
// (last used options, folder paths, dialog and editor states), grouped by name and version, loaded
// and saved together as the settings file "Defaults".
//
// `FDefaults` (fdefaults.h) is one group: a name, a version and a sorted list of named values;
// the pool owns its groups. `FDefaultPool` holds the groups (sorted by name without regard to
// case), a list of auto-savers (objects that store their whole state under their class name; not
// owned: they must outlive the pool's saves) and the process-wide after-load and before-save
// callbacks. One global
// pool serves the program (`FDefaultPool::instance`); modules reach it through the class factory
// by the `IDefaults` ids. No locking: the pool is used on the main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/settings/fdefaults.h"

class FAttributes;

// Values of the global pool through plain interface calls; every operation works on the group of
// that name with version 0, created when missing. Names are 8-bit texts.
class IDefaults : public FUnknown {
public:
    // {14960B00-A154-11D5-BECC-00A0C9A636BC}
    static constexpr TUID iid = makeTUID(0x14960B00, 0xA15411D5, 0xBECC00A0, 0xC9A636BC);
    // {6A534E7E-FB5C-424C-8FA8-60356CAA9C13}
    static constexpr TUID kAlternativeIid = makeTUID(0x6A534E7E, 0xFB5C424C, 0x8FA86035, 0x6CAA9C13);
    // {1464F3B4-08D6-4A65-AFB8-066A898649A4}
    static constexpr TUID kThirdIid = makeTUID(0x1464F3B4, 0x08D64A65, 0xAFB8066A, 0x898649A4);

    virtual bool setInt(const char8* group, const char8* name, int32 value) = 0;
    virtual bool getInt(const char8* group, const char8* name, int32* out) = 0;
    virtual bool setFloat(const char8* group, const char8* name, double value) = 0;
    virtual bool getFloat(const char8* group, const char8* name, double* out) = 0;
    virtual bool setString8(const char8* group, const char8* name, const char8* text) = 0;
    virtual const char8* getString8(const char8* group, const char8* name) = 0;
    // A `CmObject` is stored as an owned object, any other interface as an owned interface: the
    // pool takes over the caller's reference.
    virtual bool setObject(const char8* group, const char8* name, FUnknown* object) = 0;
    // No reference added.
    virtual FUnknown* getObject(const char8* group, const char8* name) = 0;
    virtual bool setString16(const char8* group, const char8* name, const char16* text) = 0;
    virtual const char16* getString16(const char8* group, const char8* name) = 0;
    virtual bool setText16(const char8* group, const char8* name, const char16* text) = 0;
    virtual const char16* getText16(const char8* group, const char8* name) = 0;

protected:
    ~IDefaults() = default;
};

// Loading and saving a pool made through the class factory as a settings file of any name.
class IDefaultsFile : public FUnknown {
public:
    // {29B1D8E3-9173-42F5-B2D5-ED9B77AB84DF}
    static constexpr TUID iid = makeTUID(0x29B1D8E3, 0x917342F5, 0xB2D5ED9B, 0x77AB84DF);

    virtual bool load(const char16* fileName, const char8* rootName) = 0;
    virtual bool save(const char16* fileName, const char8* rootName) = 0;

protected:
    ~IDefaultsFile() = default;
};

class FDefaultPool : public CmObject, public IDefaults, public IDefaultsFile {
public:
    FOBJECT_TYPE(FDefaultPool, CmObject)

    using Callback = bool (*)();
    using CmObject::load;
    using CmObject::save;

    // counted false: the global pool, whose addRef and release do nothing.
    explicit FDefaultPool(bool counted = true, bool answersFile = false);
    FDefaultPool(const FDefaultPool& other);
    FDefaultPool& operator=(const FDefaultPool&) = delete;
    ~FDefaultPool() override;

    // The global pool; null only while the process starts or ends.
    static FDefaultPool* instance();

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;

    // The file form: "Entries" (one group form per non-empty group) and "AutoSavers".
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new FDefaultPool(*this); }

    // The group of exactly this name and version; a group of that name with another version is
    // discarded. No reference added. Null when closed, for an empty name, or when not found and
    // create is false.
    FDefaults* getDefaults(const char8* name, int32 version = 0, bool create = true);
    void removeDefaults(const char8* name, int32 version = 0);

    bool setObject(const char8* group, const char8* name, CmObject* object, int32 version);
    CmObject* getObject(const char8* group, const char8* name, const char8* typeName, int32 version);
    bool getInt(const char8* group, const char8* name, int32& out);
    bool getInt(const char8* group, const char8* name, int64& out);
    bool setInt(const char8* group, const char8* name, int64 value);
    bool getFloat(const char8* group, const char8* name, double& out);

    // The pool takes no reference: the object must stay alive while the pool may save.
    void addAutoSaver(CmObject* object);
    void removeAutoSaver(CmObject* object);

    // Loads the settings file "Defaults" into this pool; false when no readable file was found.
    bool load();
    // Restores the auto-savers, runs the after-load callbacks and allows saving.
    bool afterLoad();
    // False before `afterLoad` (a run that never loaded must not overwrite the file) and when the
    // file could not be written.
    bool save(bool runCallbacks);
    // Empties both lists; afterwards no group is found or created.
    void close();

    bool isLoaded() const { return loaded; }
    bool isClosed() const { return closed; }
    int32 countGroups() const { return groups.count(); }

    static void addAfterLoadCallback(Callback callback);
    static void addBeforeSaveCallback(Callback callback);

    // IDefaults.
    bool setInt(const char8* group, const char8* name, int32 value) override;
    bool getInt(const char8* group, const char8* name, int32* out) override;
    bool setFloat(const char8* group, const char8* name, double value) override;
    bool getFloat(const char8* group, const char8* name, double* out) override;
    bool setString8(const char8* group, const char8* name, const char8* text) override;
    const char8* getString8(const char8* group, const char8* name) override;
    bool setObject(const char8* group, const char8* name, FUnknown* object) override;
    FUnknown* getObject(const char8* group, const char8* name) override;
    bool setString16(const char8* group, const char8* name, const char16* text) override;
    const char16* getString16(const char8* group, const char8* name) override;
    bool setText16(const char8* group, const char8* name, const char16* text) override {
        return setString16(group, name, text);
    }
    const char16* getText16(const char8* group, const char8* name) override {
        return getString16(group, name);
    }

    // IDefaultsFile: the settings file of that name with that root element.
    bool load(const char16* fileName, const char8* rootName) override;
    bool save(const char16* fileName, const char8* rootName) override;

private:
    CmLinkedList groups;
    CmLinkedList autoSavers;
    FAttributes* pendingAutoSavers = nullptr;
    bool loaded = false;
    bool closed = false;
    bool counted;
    bool answersFile;
};
