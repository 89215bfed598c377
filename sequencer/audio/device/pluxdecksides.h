// What the multitrack audio device (`PluxDeck`) asks of the areas above it: the Halyx device
// manager (`IDeckHardwareSide`), the mixer device and its channels (`IDeckMixerSide`), the
// transport (`IDeckTransportSide`) and the project container with its documents
// (`IDeckProjectSide`, `IDeckDocument`).
//
// The deck sits below them, so it declares what it asks and each area installs its side when it
// is made and withdraws (null) before it goes. Until then the defaults answer as without a
// manager and without a mixer; the transport's default drives the application's transport engine
// when there is one, and the project's default answers the project manager's active project.
// Installed objects
// are not owned. Everything here runs on the main thread unless a line says otherwise.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class CmObject;
class FAttributes;
class FMessage;
class FNPath;
class IPluxPositionSource;
class String;

class IDeckHardwareSide {
public:
    virtual ~IDeckHardwareSide() = default;

    // False for the default: no Halyx device manager exists.
    virtual bool exists() { return false; }
    virtual bool isExternallyClocked() { return false; }
    virtual bool isSampleRateSupported(double rate) { return rate > 0.0; }
    virtual bool isPullFactorSupported(double pull) { return pull == 1.0; }
    // Sets rate and pull on the hardware; false when the driver refused.
    virtual bool setHardwareSampleRate(double rate, double pull) {
        (void)rate;
        (void)pull;
        return false;
    }
    // Selects the driver by its name; on failure errorText may hold the manager's own text.
    virtual bool selectDriver(const char8* name, String& errorText) {
        (void)name;
        (void)errorText;
        return false;
    }
    virtual int32 countDrivers() { return 0; }
    virtual const char8* getDriverName(int32 index) {
        (void)index;
        return nullptr;
    }
    // The name of the manager's active device, null without one.
    virtual const char8* getActiveDeviceName() { return nullptr; }
    virtual int32 countActiveDevices() { return 0; }
    // The first active device's latencies in samples; false when the query failed.
    virtual bool getLatencies(int32& inputSamples, int32& outputSamples) {
        inputSamples = outputSamples = 0;
        return false;
    }
    // Makes the deck the manager's audio device (on) or detaches it (off).
    virtual void attachAudioDevice(bool on) { (void)on; }
    // Releases the hardware while the application is inactive, and takes it back.
    virtual void releaseHardware() {}
    virtual void reacquireHardware() {}
    virtual void setBoostMode(bool on) { (void)on; }
    // The "UpdatePriority" message (integer "level") to the studio's devices.
    virtual void sendPriorityUpdate(int32 level) { (void)level; }
    // An external sync clock at the position in samples, as the position source of the engine's
    // clock (not owned; it stays valid until `stopSync`); null when none is given.
    virtual IPluxPositionSource* startSync(int64 position) {
        (void)position;
        return nullptr;
    }
    virtual void stopSync() {}
    virtual void openControlPanel() {}
    virtual void resetManager() {}
};

// The mixer device. Audio channels are addressed by their index in the mixer's audio-channel
// order; their record side (record enable, record state, record file) is the engine's record
// channel (`IEngineMixerSide::getRecordChannel`), and this side adds what the device needs beyond
// it: monitoring, the record bus width, the channel's own record folder and its idle step.
class IDeckMixerSide {
public:
    virtual ~IDeckMixerSide() = default;

    virtual bool exists() { return false; }
    virtual void restartEngine(bool force) { (void)force; }
    // An engine change begins, and is then under way (the counted processing lock is held).
    virtual void engineChangeBegins() {}
    virtual void engineChangeUnderway() {}
    // Creates a channel of the mixer's kind; null when none was made.
    virtual CmObject* createChannel(int32 mixerKind) {
        (void)mixerKind;
        return nullptr;
    }
    // Removes a mixer channel; false for an object that is not one.
    virtual bool removeChannel(CmObject* channel) {
        (void)channel;
        return false;
    }
    // The audio-channel index of a channel object, -1 when it is not an audio channel.
    virtual int32 findAudioChannel(CmObject* channel) {
        (void)channel;
        return -1;
    }
    // The number of channels of the deck's channel kind (1 audio, 4 group, 5 effect, 6 rewire,
    // 7 instrument).
    virtual int32 countChannels(int32 deckKind) {
        (void)deckKind;
        return 0;
    }
    // The plug-in host's channel listener: the mixer's channel set changed.
    virtual void notifyChannelsChanged() {}
    // Messages handed on unchanged ("overloadDetected", "resyncRequested").
    virtual int32 forwardMessage(FMessage* message) {
        (void)message;
        return 0;
    }
    // "Update Monitoring Activation": direct monitoring updated, routing marked dirty.
    virtual void updateMonitoring() {}
    virtual void markRoutingDirty() {}
    // "deviceWasReset": the mixer device's reset flag.
    virtual void markDeviceReset() {}
    // Scrubbing begins or ends: processing modes, or bypassed inserts without scrubWithInserts.
    virtual void setScrubbing(bool begin, bool withInserts) {
        (void)begin;
        (void)withInserts;
    }
    // Every input channel resizes its pre-record buffer to the deck's pre-record time.
    virtual void resizePreRecordBuffers() {}

    // An audio channel's monitor state: 0 off, 2 on.
    virtual int32 getMonitor(int32 index) {
        (void)index;
        return 0;
    }
    virtual void setMonitor(int32 index, int32 state) {
        (void)index;
        (void)state;
    }
    // The channel count of the channel's record bus (0 without one).
    virtual int32 getRecordChannelCount(int32 index) {
        (void)index;
        return 0;
    }
    // The channel's own record folder, null when it uses the device's. No reference added.
    virtual FNPath* getRecordFolder(int32 index) {
        (void)index;
        return nullptr;
    }
    // "Idle" handed to one audio channel.
    virtual void idleChannel(int32 index) { (void)index; }
    // Rebases the file references of instrument slots and channels lying inside oldFolder (the
    // audio channels' own record folders) onto newFolder.
    virtual void replaceRecordPath(const FNPath& oldFolder, const FNPath& newFolder) {
        (void)oldFolder;
        (void)newFolder;
    }
};

// What the deck hears from the transport, on the thread that runs the transport's commands.
class IDeckTransportListener {
public:
    virtual void transportStarted() = 0;
    virtual void transportStopped() = 0;
    virtual void transportLocated(double seconds) = 0;
    virtual void transportModeChanged(int32 mode) = 0;

protected:
    ~IDeckTransportListener() = default;
};

class IDeckTransportSide {
public:
    virtual ~IDeckTransportSide() = default;

    // Registers the deck's listener with the transport; null withdraws it. Once withdrawn, no
    // call reaches the listener any more.
    virtual void setListener(IDeckTransportListener* listener) { (void)listener; }
    // The engine's clock becomes the transport's time source (on), so that the transport's
    // starts place the engine's position and its time runs on the engine's samples; off gives
    // the transport its own default source back.
    virtual void useEngineClock(bool on) { (void)on; }

    virtual bool isRunning() { return false; }
    virtual void start() {}
    virtual void stop() {}
    // Marks a start as a restart after an engine change.
    virtual void markForRestart() {}
    virtual void resetPlayEngine() {}
    // Restores the play state after a driver switch.
    virtual void restorePlayState() {}
    // The current position in seconds.
    virtual double getPositionSeconds() { return 0.0; }
    // The new effective rate (rate x pull) and pull factor.
    virtual void setSampleRate(double effectiveRate, double pull) {
        (void)effectiveRate;
        (void)pull;
    }
};

// A project document as the deck sees it.
class IDeckDocument {
public:
    virtual ~IDeckDocument() = default;

    // The document's folder; false without one.
    virtual bool getFolder(FNPath& out) = 0;
    // The document's stored attributes ("recordDir", "editLock"); null without them.
    virtual FAttributes* getAttributes() = 0;
    // Sends a message ("Sample Rate Changed") to the document.
    virtual void sendMessage(const char8* id) { (void)id; }
};

// What the deck hears from the project container: a document became the current one, or the
// current one goes.
class IDeckProjectListener {
public:
    virtual void documentOpened(IDeckDocument* document) = 0;
    virtual void documentClosed(IDeckDocument* document) = 0;

protected:
    ~IDeckProjectListener() = default;
};

class IDeckProjectSide {
public:
    virtual ~IDeckProjectSide() = default;

    // The project container's current document; null when no project is open.
    virtual IDeckDocument* getCurrentDocument() { return nullptr; }
    // Registers the deck's listener with the project container; null withdraws it.
    virtual void setListener(IDeckProjectListener* listener) { (void)listener; }
};

// Installers (null restores the default); the getters never answer null.
void setDeckHardwareSide(IDeckHardwareSide* side);
IDeckHardwareSide* deckHardwareSide();
void setDeckMixerSide(IDeckMixerSide* side);
IDeckMixerSide* deckMixerSide();
void setDeckTransportSide(IDeckTransportSide* side);
IDeckTransportSide* deckTransportSide();
void setDeckProjectSide(IDeckProjectSide* side);
IDeckProjectSide* deckProjectSide();
