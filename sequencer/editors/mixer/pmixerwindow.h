// `PMixerWindow`: the content view of a mixer window. It shows one `PChannelStrip` per channel of
// a mixer device in a row (optionally inside a scroll view), kept in mixer order and in step with
// the device: a change of the device's channel list rebuilds the row, keeping the strips of the
// channels that stay, and a channel that goes away takes its strip with it. It also carries out
// the "Mixer" actions "Link Channels" and "Unlink Channels" on the device.
//
// The track mixer window, the control room window and the engine's strips derive from it and
// supply the strip they want (`createStrip`). An optional filter decides which channels get a
// strip.
//
// The window is a dependent of the device and of every channel that has a strip; neither is
// owned. Main thread only.
#pragma once

#include "sequencer/ui/views/ubaseview.h"

#include <vector>

class FObjectFilter;
class PChannelStrip;
class PMixerChannel;
class PMixerDevice;
class UPoint;
class URowColumn;
class UScrollView;

class PMixerWindow : public UBaseView {
public:
    FOBJECT_TYPE(PMixerWindow, UBaseView)

    // The action category and names the window carries out.
    static constexpr const char8* kMixerCategory = "Mixer";
    static constexpr const char8* kLinkChannels = "Link Channels";
    static constexpr const char8* kUnlinkChannels = "Unlink Channels";
    // The scroll view around the strip row.
    static constexpr uint64 kScrollStyle = 4225;
    static constexpr int32 kScrollBarWidth = 16;
    static constexpr uint32 kScrollSizeMode = 3840;

    // No device, row or scroll view.
    PMixerWindow();
    // Becomes the device's dependent and makes the strip row at the client size, inside a scroll
    // view when withScrollView is set. The strips come with the device's first change (or
    // `rebuild`).
    PMixerWindow(const URect& frame, uint32 style, PMixerDevice* device, bool withScrollView);
    PMixerWindow(const PMixerWindow&) = delete;
    PMixerWindow& operator=(const PMixerWindow&) = delete;
    ~PMixerWindow() override;

    // A window is tied to its device and channels: there is no copy.
    CmObject* clone() const override { return nullptr; }

    // The channel's strip view (kind 4097) when it is a strip; a plain strip view is shown in a
    // new `PChannelStrip`; null when the channel makes none.
    virtual PChannelStrip* createStrip(PMixerChannel* channel);
    // Width limits from the content's left to its right edge with every strip; the height as it is.
    virtual void updateSizeLimits();

    // Null for no channel, one the filter refuses or one without a strip; else the strip, put at
    // the channel's place in mixer order.
    PChannelStrip* addChannelStrip(PMixerChannel* channel);
    // True when the channel had a strip (removed and released).
    bool removeChannelStrip(PMixerChannel* channel);
    // Not owned; null accepts every channel. Applies at the next rebuild.
    void setChannelFilter(FObjectFilter* filter) { channelFilter = filter; }
    // Keeps the strips of the device's channels, drops the others and adds the missing ones.
    void rebuild();

    // where in window coordinates: the first strip (at any depth) whose frame holds it.
    PChannelStrip* findStripAt(const UPoint& where) const;
    PMixerChannel* findChannelAt(const UPoint& where) const;

    // "Interpret" and "CanInterpret" of "Mixer" "Link Channels"/"Unlink Channels": 1 ("Interpret"
    // links or unlinks the device's selected channels); other actions 0; other messages go to the
    // base view.
    int32 handleMessage(FMessage* message) override;
    // The device's plain change rebuilds; a channel that goes away loses its strip.
    void notify(CmObject* sender, int32 message) override;

    PMixerDevice* getDevice() const { return device; }
    URowColumn* getStripRow() const { return stripRow; }
    UScrollView* getScrollView() const { return scrollView; }
    int32 countChannels() const { return int32(channels.size()); }
    PMixerChannel* getChannel(int32 index) const;
    bool isRebuilding() const { return rebuilding; }

private:
    bool accepts(PMixerChannel* channel) const;
    PChannelStrip* stripOf(const PMixerChannel* channel) const;
    void forgetChannel(PMixerChannel* channel);
    UView* content() const;

    PMixerDevice* device = nullptr;
    UScrollView* scrollView = nullptr;
    URowColumn* stripRow = nullptr;
    FObjectFilter* channelFilter = nullptr;
    // In mixer order.
    std::vector<PMixerChannel*> channels;
    bool rebuilding = false;
};
