// `GRecentDocumentPaths`: the process-wide list of recently opened or saved document paths, most
// recent first, at most `getMaximum` (100) entries, each path once. It is the target of every
// entry of the recent documents menus: "MenuSelect" with "Tag" = index opens that entry through
// the application it knows (a missing file is offered for removal first), "MenuCanSelect" keeps
// every entry selectable.
//
// It survives restarts in the defaults pool: the start-up procedure "GApplication" registers it as
// an automatically saved object, so the "Defaults" file holds it under "AutoSavers" /
// "GRecentDocumentPaths" with the sub-list "Paths" (one attribute set per path, in the path's own
// attribute form). Paths read back from there are not checked against the disk; paths read
// from a binary archive are, and missing ones are dropped. Earlier builds kept the list in the
// settings file "Recent Files": when the pool held no list, that file is read once as the list's
// start (`importSettingsFile`) and never written again.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class CmLinkedList;
class FNPath;
class GApplication;

class GRecentDocumentPaths : public CmObject {
public:
    CMOBJECT_CLASS(GRecentDocumentPaths, CmObject)
    CMOBJECT_DECLARE_STORAGE_OPS

    static constexpr int32 kDefaultMaximum = 100;
    // The sub-list of the attribute form.
    static constexpr const char8* kPathsList = "Paths";
    // The settings file earlier builds wrote (root kLegacyRoot, string list kPathsList).
    static constexpr const char16* kLegacySettingsName = u"Recent Files";
    static constexpr const char8* kLegacyRoot = "RecentFiles";

    explicit GRecentDocumentPaths(int32 maximum = kDefaultMaximum);
    // Its own copies of the paths, the same maximum and the same application.
    GRecentDocumentPaths(const GRecentDocumentPaths& other);
    GRecentDocumentPaths& operator=(const GRecentDocumentPaths&) = delete;
    ~GRecentDocumentPaths() override;
    CmObject* clone() const override { return new GRecentDocumentPaths(*this); }

    // The process's list (empty, maximum 100, no application until one is constructed); null
    // once the singletons are gone.
    static GRecentDocumentPaths* instance();

    // An equal entry moves to the front; else a copy of path goes there. Entries beyond the
    // maximum are dropped from the end. Whether the list changed; false for null.
    bool add(const FNPath* path);
    // Removes the first equal entry; whether there was one.
    bool remove(FNPath* path);
    void removeAll();

    const CmLinkedList& getPaths() const { return *paths; }
    int32 count() const;
    // Null out of range.
    FNPath* at(int32 index) const;
    int32 getMaximum() const { return maximum; }

    // The application that opens a chosen entry (not held); null: choosing opens nothing.
    void setApplication(GApplication* owner) { application = owner; }
    GApplication* getApplication() const { return application; }

    // Raised by every change (add, move, remove, restore), also one that keeps the length: a
    // view of the list refills when the number differs from the one it filled at.
    uint32 getChangeCount() const { return changes; }
    // True once the attribute form was restored (the defaults pool had a list).
    bool wasRestored() const { return restored; }

    // Reads kLegacySettingsName's absolute, distinct paths (at most the maximum) behind the
    // entries the list already has; nothing is written. False when the file could not be read.
    bool importSettingsFile();

    // "MenuSelect" / "MenuCanSelect" of the recent documents menus; 0 for other messages.
    int32 handleMessage(FMessage* message) override;

private:
    CmLinkedList* paths; // owning, of FNPath, most recent first
    int32 maximum;
    GApplication* application = nullptr;
    uint32 changes = 0;
    bool restored = false;

    // Drops entries beyond the maximum; whether any went.
    bool trim();
    int32 indexOfEqual(const FNPath& path) const;
};
