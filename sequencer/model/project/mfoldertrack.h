// `MFolderTrack`, the track whose only content is other tracks.
//
// A folder groups tracks in the project window: its content node is an `MTrackList` whose events
// are the child tracks in order (folders nest). It can be expanded or collapsed (track flag
// kExpanded; a new folder is expanded), takes part in soloing (the track is itself the solo
// participant that `getSoloClient` answers; its solo bits are stored, the transient mute bit
// never), can carry an edit-group switch (track flag kEditGroup, kept only while the edition
// allows edit groups) and may own a folder data track that summarises its children's events on
// the folder's row ('Data': an object the attribute list does not own, set and removed only by
// that data track).
//
// Stored forms, after the track part: the attribute form writes "Expanded" (1 or 0), "Solo" and,
// only when set, "EditGroup" = 1; a restore without "Expanded" gives a collapsed folder. The
// binary form carries the same three values as integer event attributes 'Expd', 'Solo' and
// 'EdGr', put on the attribute list only while the track part is written and taken off again as
// soon as it has been read; a load without 'Expd' gives an expanded folder. Stored values are
// type-tested: an entry that is not an integer counts as missing, and only the solo bits a
// participant keeps are taken.
//
// Main thread only.
#pragma once

#include "sequencer/mixer/studio/psoloclient.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/project/mtrackevent.h"

class MRoot;

class MFolderTrack : public MTrackEvent, public PSoloClient {
public:
    CMOBJECT_CLASS(MFolderTrack, MTrackEvent)

    // The keys of the attribute form.
    static constexpr const char8* kExpandedKey = "Expanded";
    static constexpr const char8* kSoloKey = "Solo";
    static constexpr const char8* kEditGroupKey = "EditGroup";
    // The event attributes: the data-track link, and the binary form's three values.
    static constexpr int32 kDataTrackId = eventAttributeId("Data");
    static constexpr int32 kExpandedId = eventAttributeId("Expd");
    static constexpr int32 kSoloId = eventAttributeId("Solo");
    static constexpr int32 kEditGroupId = eventAttributeId("EdGr");

    // The folder's own track flags.
    static constexpr int32 kExpanded = kFolderFlagA;
    static constexpr int32 kEditGroup = kFolderFlagB;
    // The update flags a change of the expanded state marks the child list with.
    static constexpr uint32 kExpandChangeFlags = 0x410;
    // The kind name the folder answers (any case).
    static constexpr const char8* kKindName = "folder";
    // The track-control property of the expanded state.
    static constexpr const char8* kExpandedProperty = "expanded";
    // The name of a folder made without one of its own.
    static constexpr const char16* kDefaultName = u"Folder";

    // The messages the folder handles itself.
    static constexpr const char8* kSelectNone = "Select None";
    static constexpr const char8* kFindObjects = "Find Objects";
    static constexpr const char8* kToFindKey = "To Find";
    static constexpr const char8* kResultKey = "Result";
    static constexpr const char8* kExpandOnFindKey = "Expand On Find";
    // The deferred refresh asked of the track-list view when a folder opens.
    static constexpr const char8* kIdle = "Idle";

    // The creator's form: no node, no connection, expanded.
    MFolderTrack();
    // A folder of owner: a connection of kind 2 (none) owned by owner and a new child list named
    // name; expanded.
    MFolderTrack(MRoot* owner, const char16* name);
    // The track part, the solo bits and the flags (the child list is shared, as a track copy
    // shares its content node).
    MFolderTrack(const MFolderTrack& other);
    ~MFolderTrack() override;

    CmObject* clone() const override;

    // Expanded state: track flag kExpanded. An unchanged state does nothing. Unless silent, the
    // child list is marked with kExpandChangeFlags and told change 1; opening asks the track-list
    // view for a deferred refresh ("Sync Project and Mixer Selection" on); closing deselects every
    // selected track below the folder (nested folders too) and, with that setting on, delivers
    // the posted messages at once.
    bool isExpanded() const { return (getTrackFlags() & kExpanded) != 0; }
    void setExpanded(bool expanded, bool silent);
    bool isEditGroup() const { return (getTrackFlags() & kEditGroup) != 0; }
    // Sets the edit-group switch; it stays off while the edition has no edit groups.
    void setEditGroup(bool on);

    // The folder data track under 'Data' when it is a track event; null otherwise.
    MTrackEvent* getDataTrack() const;
    // A track is kept under 'Data' without a reference (never stored); null removes the entry.
    void setDataTrack(MTrackEvent* track);

    // The child list (the content node when it is an `MTrackList`), or null.
    MDataNode* getChildList() const;

    // Depth of indentation of a track in the project window: 1 for a track held by a lane node,
    // plus, for each folder the holding node belongs to, 1 and that folder's own depth.
    static int32 getFolderDepth(const MTrackEvent* track);

    // "Expanded", "Solo" (without the transient mute bit) and, when set, "EditGroup" after the
    // track part.
    bool storeAttributes(FAttributes& attributes) override;
    // The track part (false when it fails), then the three values: "Expanded" above 0 expands,
    // anything else collapses; "Solo" when it is an integer; "EditGroup" above 0 sets the switch.
    bool restoreAttributes(FAttributes& attributes) override;
    // 'Expd', 'Solo' and 'EdGr' ride on the attribute list while the track part is written.
    bool save(CmArchive& archive) override;
    // The track part (false when it fails), then the three entries are read and removed: a
    // missing 'Expd' gives expanded. True when the archive reports no error.
    bool load(CmArchive& archive) override;

    // Messages of the child list go to the data track first, then to the track; those of the
    // project's tempo track go to the data track only.
    void notify(CmObject* sender, int32 message) override;
    // "UpdateState" goes to every child track (1); "Select None" to every child track, one that
    // does not handle it has its own events deselected (1); "Find Objects" (1) searches the child
    // tracks; others as the track.
    int32 handleMessage(FMessage* message) override;

    // With the solo manager, around the track's own activation; the child tracks are activated
    // after the folder and deactivated before it, in the child list's orders.
    bool activate() override;
    bool deactivate() override;
    // The data track first.
    void setSelected(bool on) override;
    // A folder neither mutes nor plays a lane.
    void setMuted(bool on) override;
    void setActive(bool on) override;
    // Hands the domain to the child list and to every child track, in order.
    void setTimeDomain(const TTimeDomain& domain) override;
    // Nothing to convert: the child list holds only tracks, and the walks that switch a
    // project's tracks between seconds and bars reach each child track themselves. True.
    bool changeTimeDomain(MContext* context, MMacroCommand* sink, const TTimeDomain& domain,
                          CmContainer* visited) override;
    // The project-wide range edits pass through a folder to its child tracks, open or closed,
    // rather than stopping at the folder (whose own handler passes them on only while it is
    // closed): true.
    bool excludesFromRangeEdits() const override { return true; }
    // Mode 2: null. Otherwise a new folder of the same owner with this domain and a copy of the
    // attribute list; mode 0 takes the name, the expanded state and a mode-0 copy of every child
    // track, mode 1 is empty and unnamed.
    MEvent* duplicate(int32 mode) override;
    // "folder" (any case).
    bool hasKindName(const char8* kind) const override;

    // The folders' edit handler (mfolderhandler.h).
    MEventHandler* getHandler() const override;
    bool isFolder() const override { return true; }
    // A collapsed folder opens (as setExpanded, without the deselection) and lets its enclosing
    // folders open too: true. An open one answers the enclosing folders' answer.
    bool expandEnclosingFolders() override;
    // The track's answer and every child track's.
    bool canRemove(int32 mode) const override;
    // The track's test, then every child in turn: its own test, and, unless it is a folder, the
    // acceptance of the project's track-limit checker, which then counts it.
    bool canRemoveTrack() const override;
    // The folder itself (its solo participant part).
    FObject* getSoloClient() const override;
    // The children's routing states keyed by their decimal index among the child tracks; null when
    // none contributed.
    FAttributes* getRoutingState() const override;
    // Hands each child its state by index. True.
    bool setRoutingState(FAttributes* attributes) override;
    // The "expanded" property: 0 while expanded, 1 while collapsed; setting it opens or closes.
    tresult setKindProperty(const char8* name, bool value) override;
    tresult getKindProperty(const char8* name) override;

    // The solo participant: both operations ask for a deferred change 1 and take the state given.
    bool applyMute(bool muted) override;
    bool applySolo(bool soloed) override;

private:
    // Opens the folder: the flag, the child list marked and told, the track-list view refresh.
    void openAndAnnounce();
    // The edit-group switch off where the edition has no edit groups.
    void checkEditGroup();
    bool findObjects(FMessage* message);
};
