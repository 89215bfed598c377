// `MTrack`, a track's connection to the engine: the record of what the track is connected to (a
// device channel named by device and channel number, a device node made by class id, a named
// device node, a port), the live object it is connected to while the project is active, the
// device settings kept for that object while it is not, a time-ordered event queue and the lock
// that guards it.
//
// Every track holds one connection. It connects when the track is activated and disconnects when
// the track is deactivated; in between the device's settings live in the connected object,
// otherwise they stay in the connection (the pending device attributes, or an older binary
// channel setup) and are saved with the project. Connected connections are listed process-wide
// so that a deactivating project can take every connected object's settings at once.
//
// The mixer lies above the model: a connected mixer channel and the device that allocates
// channels are reached through imixerchannel.h.
//
// Main thread only, except the event queue: `queueEvent` and `clearQueue` take the lock, and a
// playing connection takes it while it refills the queue.
#pragma once

#include "sequencer/base/objects/fobject.h"

class FAttributes;
class FLock;
class FMessage;
class FMemoryStream;
class MRoot;
class MTrackEvent;
class PDeviceConnection;
class PDeviceNode;
class PEvent;
class PEventQueue;

class MTrack : public CmObject {
public:
    CMOBJECT_CLASS(MTrack, CmObject)

    // The keys of the connection's attribute form.
    static constexpr const char8* kConnectionTypeKey = "Connection Type";
    static constexpr const char8* kDeviceNameKey = "Device Name";
    static constexpr const char8* kChannelIdKey = "Channel ID";
    static constexpr const char8* kPortNameKey = "Port Name";
    static constexpr const char8* kDeviceAttributesKey = "DeviceAttributes";
    static constexpr const char8* kChannelSetupKey = "ChannelSetup";
    static constexpr const char8* kAllocDataKey = "AllocData";
    static constexpr const char8* kAllocDataByteOrderKey = "AllocDataByteOrder";
    static constexpr const char8* kDeviceIdKey = "DeviceID";

    // Connection flags.
    enum Flags : int16 {
        kConnected = 0x2,
        kMuted = 0x4,
        // The pending device attributes were taken from the connected object during the current
        // disconnection and need not be taken again.
        kSettingsTaken = 0x8,
        // The pending device attributes come from a template or from a duplicated track.
        kFromTemplate = 0x10,
        kFromDuplicate = 0x20,
        // Gluing parts on this track neither trims nor moves their events.
        kGlueKeepsEvents = 0x40,
    };

    // Changes announced on the connection.
    enum Changes : int32 {
        kConnectionChanged = 1002, // deferred after connecting, at once after disconnecting
        kTemplateRestored = 1003,  // deferred after a restore from a template
    };

    // The integer attribute that marks device settings copied from another track.
    static constexpr const char8* kDuplicateKey = "___duplicate___";
    // The first word of an older channel setup that was copied from another track.
    static constexpr uint32 kDuplicateSetupMagic = 0x88664422;

    // Flags 0, no owner, delay 0, empty queue, a record of kind 2 (none), nothing connected or
    // pending.
    MTrack();
    // As above with the owner and a copy of the record.
    MTrack(MRoot* owner, const PDeviceConnection& record);
    // Takes over source for a new track: the template and duplicate flags, owner, delay and a copy
    // of the record; nothing connected; the pending settings move here (source keeps none).
    explicit MTrack(MTrack* source);
    // Copies flags, owner, delay, record, the connected-object pointer and the queue's events;
    // the copy has its own lock and its own copies of the pending settings.
    MTrack(const MTrack& other);
    MTrack& operator=(const MTrack&) = delete;
    // Leaves the list of connected connections when still in it and deletes what it holds.
    ~MTrack() override;

    // "Connection Type", "Device Name", "Channel ID", "Port Name" and the device settings
    // ("DeviceAttributes" or "ChannelSetup", and "AllocData" with "AllocDataByteOrder" beside or
    // alone).
    bool storeAttributes(FAttributes& attributes) override;
    // False without "Connection Type" (the record stays as it was).
    bool restoreAttributes(FAttributes& attributes) override;
    // Kind, name, channel number and the device data (class version 2; 1 and 0 are read).
    bool save(CmArchive& archive) override;
    bool load(CmArchive& archive) override;
    int32 handleMessage(FMessage*) override { return 0; }
    // An unheld connected object that is destroyed is let go of at once.
    void notify(CmObject* sender, int32 message) override;
    CmObject* clone() const override { return new MTrack(*this); }

    // --- connection ---

    // Null clears. A mixer channel given to a connected connection that has an object is taken
    // between a disconnect and a connect; any other object is just taken. True.
    virtual bool setConnectedObject(PDeviceNode* object);
    // When connected: disconnect, clear, connect again; else just clear. True.
    virtual bool clearConnectedObject();
    virtual PDeviceNode* getConnectedObject() const { return connected; }
    virtual const PDeviceConnection& getConnection() const;
    // Copies kind, number, names, spare and the record's object (counted).
    virtual void setConnection(const PDeviceConnection& newRecord);
    // Hook for the connections of audio tracks; nothing here.
    virtual void attachTrackEvent(MTrackEvent* track);
    // Connects: false when already connected, for a named device that is not found and for the
    // kinds 4 and 5; true otherwise. The connection is marked connected and listed in every case
    // but the first.
    virtual bool activate();
    // Disconnects, keeping the device's settings unless the owner is closing; false when not
    // connected.
    virtual bool deactivate();
    virtual bool isActive() const { return (flags & kConnected) != 0; }
    // Takes the connected object's settings into the pending device attributes, once per
    // disconnection (while the project is deactivated). Always true.
    virtual bool snapshotDeviceAttributes();
    virtual bool setMuted(bool muted);
    bool isMuted() const { return (flags & kMuted) != 0; }
    // Hook for the engine connections: the span (seconds) that loops; nothing here.
    virtual void setLoopRange(double start, double end);
    // Under the lock, the event joins the queue in time order.
    virtual void queueEvent(PEvent* event);
    virtual void resetQueue() { clearQueue(); }
    // Under the lock, every event leaves the queue.
    virtual void clearQueue();
    // Sets the connected object's "mixerIndex" value; false without one.
    virtual bool setMixerIndex(int32 index);
    // A kind-0 connection with a connected object takes the object's name into its record.
    virtual void updateConnectionRecord();

    // --- non-virtual ---

    void setOwner(MRoot* root) { owner = root; }
    MRoot* getOwner() const { return owner; }
    // The mixer channel's index when a mixer channel is connected, else the record's spare.
    int32 getMixerIndex() const;
    void setMixerIndexDirect(int32 index);
    // The settings a duplicate of the track starts with, marked "___duplicate___" = 1, with one
    // reference for the caller; null when there is nothing to copy.
    FAttributes* copyDeviceAttributes();
    // Takes over the caller's reference (null clears).
    void setPendingDeviceAttributes(FAttributes* attributes);
    FAttributes* getPendingDeviceAttributes() const { return pendingAttributes; }
    // Takes over the caller's reference (null clears).
    void setPendingChannelSetup(FMemoryStream* setup);
    FMemoryStream* getPendingChannelSetup() const { return pendingSetup; }
    int16 getFlags() const { return flags; }
    bool glueKeepsEvents() const { return (flags & kGlueKeepsEvents) != 0; }
    void setGlueKeepsEvents(bool on) {
        flags = int16(on ? (flags | kGlueKeepsEvents) : (flags & ~kGlueKeepsEvents));
    }
    double getDelay() const { return delay; }
    void setDelay(double seconds) { delay = seconds; }
    PEventQueue& getQueue() { return *queue; }
    FLock& getLock() { return *lock; }

    // Every connected connection takes its snapshot, in the order they connected.
    static void snapshotAllConnections();
    // Every connected connection of that class (or derived from it), or every one for null,
    // gets the empty loop range (0, 0).
    static void resetLoopRanges(const char8* className);
    // The connected connections, in the order they connected.
    static int32 countConnected();
    static MTrack* getConnected(int32 index);

protected:
    int16 flags = 0;
    MRoot* owner = nullptr;
    double delay = 0.0;

private:
    void connectChannel();
    void connectClass();
    void disconnectChannel();
    void disconnectClass();
    // Takes the object's settings into the pending attributes (made when missing); on failure
    // they are dropped. Answers whether the settings were taken.
    bool takeSettings(PDeviceNode* object);
    // The connected object becomes object; a held one is released. hold: the connection keeps
    // the caller's reference (a node it made by class id); other objects are only pointed to
    // and watched, so that the pointer is cleared when they are destroyed.
    void replaceConnected(PDeviceNode* object, bool hold);
    void applyPendingAttributes(PDeviceNode* channel);
    void applyPendingSetup(PDeviceNode* channel);
    bool ownerIsClosing() const;
    // besideAllowed: the allocation data kept beside settings may come first (not twice).
    bool loadDeviceData(CmArchive& archive, bool besideAllowed = true);
    bool loadAllocData(CmArchive& archive);
    void restoreAllocData(FAttributes& attributes);
    bool saveDeviceData(CmArchive& archive);

    FLock* lock;
    PEventQueue* queue;
    PDeviceConnection* record;
    PDeviceNode* connected = nullptr;
    bool holdsConnected = false;
    FAttributes* pendingAttributes = nullptr;
    FMemoryStream* pendingSetup = nullptr;
};
