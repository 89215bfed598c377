// `FNPathMapper`: finds files of a project that are no longer where they were recorded.
//
// It answers in two ways: by a prefix mapping learned from one known pair of old and new
// locations, and by a file or folder of the same name in a list of candidate root folders, which
// `addSearchFolders` fills by walking a folder tree. Every answer is checked against the native
// file system before it is returned. A mapper is made by the media pool for one search, owns its
// roots and is used on the main thread; cancellation comes through the progress notifier's flag.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class CmArray;
class FNPath;
class FPath;
class UProgressNotifier;

class FNPathMapper : public CmObject {
public:
    CMOBJECT_CLASS(FNPathMapper, CmObject)

    // Folders below the start folder that `addSearchFolders` still lists.
    static constexpr int32 kMaxSearchDepth = 3;

    FNPathMapper();
    // Learns the prefix mapping from one moved item.
    FNPathMapper(FNPath* oldLocation, FNPath* newLocation);
    // No prefix mapping; the root (or its folder when it is not a folder) is the first candidate.
    explicit FNPathMapper(FNPath* root);
    ~FNPathMapper() override;
    FNPathMapper(const FNPathMapper&) = delete;
    FNPathMapper& operator=(const FNPathMapper&) = delete;

    // The array takes over the caller's reference.
    void addRoot(FNPath* root);
    // Adds the folder (null: the first root) and its sub-folders down to four levels below it.
    // False when the folder does not exist or the walk was cancelled; roots found before a
    // cancel stay.
    bool addSearchFolders(FNPath* folder, UProgressNotifier* progress);
    // A new path (the caller releases it) that exists, or null.
    FNPath* find(FPath* path, bool anyParent);

    bool hasPrefixMapping() const { return hasMapping; }
    // Sets the prefix mapping to these texts (hasPrefixMapping then answers true); for a caller
    // that knows the moved folder itself. from names a whole folder: it maps that folder's own
    // text and what lies inside it, never a sibling whose name only begins the same ("show" is
    // not a prefix of "show2\take.wav").
    void setPrefixMapping(const ConstString& from, const ConstString& to);
    // Whether the old prefix covers text (letters compared ignoring case): text begins with it
    // and, for a folder set with setPrefixMapping, ends there or goes on with a separator.
    bool prefixCovers(const ConstString& text) const;
    const String& getOldPrefix() const { return oldPrefix; }
    const String& getNewPrefix() const { return newPrefix; }
    int32 countRoots() const;
    // No reference is added.
    FNPath* getRoot(int32 index) const;

private:
    FNPath* mapByPrefix(FPath* path) const;
    FNPath* candidateInRoot(FPath* path, int32 index, bool anyParent) const;
    // Adds a copy unless an equal path is there already.
    void addUniqueRoot(const FNPath& folder);

    bool hasMapping = false;
    // The old prefix is a whole folder (setPrefixMapping).
    bool wholeFolder = false;
    String oldPrefix;
    String newPrefix;
    CmArray* roots = nullptr;
};
