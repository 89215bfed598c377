// `MeterBridgeView`: the meters of the mixer's audio channels side by side, page by page, in the
// live application's main window. It fills its area with one `MixerChannelView` per audio
// channel of the current page (background, meter content and peak text, each built from a skin
// template bound to the channel's named values), lays them out in rows with gaps after every
// meter, before every group and between rows, outlines the selected channels, resets all meters
// on a right click and sends "MsgSelectChannel" (object "Channel") to the main controller for
// every channel a left-button drag passes.
//
// Layout (W = the parent's client width, cw = the meter content's width, groups = W / (cw + 1)
// / meterPerGroup): a fixed layout fits as many meters as the width takes (between W / 150 and
// W / 10 of the width left after the content); a layout that is not fixed shows the
// controller's choice of meters per page in its rows. A divisor the skin makes 0 (meterPerGroup
// 0, a content width of -1) counts as 1.
//
// The bridge follows the mixer as its dependent from construction to destruction. The channel
// views' parts are made through a maker the window side may install; without one, the skin
// loader's templates, and for a content template that builds nothing the editors' channel meter
// view. Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/views/uview.h"

#include <vector>

class FRect;
class IController;
class PLUXChannel;
class PLUXMixerDevice;
class RLMeterViewController;
class UIViewElement;

// The layout arithmetic of a bridge (all divisions in floating point, floor to the integer at or
// below). A small counted object the bridge makes for itself.
class MeterLayoutCalculator : public FObject {
public:
    FOBJECT_TYPE(MeterLayoutCalculator, FObject)

    // length > 0: n = floor((length - reserved) / (unit + 1)), minimum when below it, else at most
    // maximum; length <= 0: fallback.
    static int32 fitCount(int32 length, int32 fallback, int32 unit, int32 reserved, int32 minimum,
                          int32 maximum);
    // 0 below 10 pixels (and for no meters); else length / count, held to 10..150, minus 1.
    static int32 meterWidthFor(int32 length, int32 count);
    // Nothing (false) for length <= 0; else minimum = floor((length - unit) / 150) (at least 1)
    // and maximum = floor((length - unit) / 10) (at least minimum).
    static bool countRange(int32 length, int32 unit, int32& minimum, int32& maximum);
};

// A channel of the bridge: the meter content with its optional background and peak text.
class MixerChannelView : public UView {
public:
    FOBJECT_TYPE(MixerChannelView, UView)

    // The attribute marking the peak text view, and its value.
    static constexpr const char8* kPeakTextAttribute = "Peak Text View";
    static constexpr int32 kPeakTextMark = 1000;
    static constexpr const char8* kOrigWidthAttribute = "origWidth";

    // channel may be null; a reference is added.
    MixerChannelView(const URect& frame, PLUXChannel* channel);
    MixerChannelView(const MixerChannelView& other);
    MixerChannelView& operator=(const MixerChannelView&) = delete;
    ~MixerChannelView() override;

    CmObject* clone() const override { return new MixerChannelView(*this); }
    // A right-button click resets every channel's meters (handled); other clicks go to the bridge.
    bool onMouseDown(const UPoint& where) override;

    PLUXChannel* getChannel() const { return channel; }
    // The content's width when the view was made (0 when unset).
    int32 getOrigWidth() const;
    void setOrigWidth(int32 width);
    // The subview marked as the peak text view, or null.
    UView* findPeakTextView() const;

private:
    PLUXChannel* channel;
};

class MeterBridgeView : public UView {
public:
    FOBJECT_TYPE(MeterBridgeView, UView)

    // The layout settings of a bridge, as the skin element gives them.
    struct Settings {
        String contentTemplate;
        String backgroundTemplate;
        String peakTextTemplate;
        int32 marginMeter = 0;
        int32 marginMeterGroup = 0;
        int32 marginMeterRow = 0;
        int32 meterContentWidthOffset = 0;
        int32 meterContentHeightOffset = 0;
        int32 meterChannelBorder = 0;
        int32 meterPerGroup = 1;
        bool isMeterLayoutFixed = true;
    };

    // The settings a skin element gives by the attributes of the same names (a missing
    // "isMeterLayoutFixed" is true).
    static Settings settingsOf(const UIViewElement& element);

    // What the layout gives for one width.
    struct Layout {
        int32 metersPerPage = 0;
        int32 metersPerRow = 0;
        int32 meterWidth = 0;
    };

    // A meter width from which the channels show their peak text.
    static constexpr int32 kPeakTextMinWidth = 27;
    // The outline of a selected channel starts this far below its top.
    static constexpr int32 kOutlineTopOffset = 14;
    static constexpr const char8* kOutlineColourName = "rlsDivider";
    static constexpr const char8* kSelectChannelMessage = "MsgSelectChannel";
    // Mixer change: the channel selection changed.
    static constexpr int32 kSelectionChanged = 100;

    // A view of the template bound to the channel's named values (one reference for the caller),
    // or null when the template builds none.
    using ChannelPartMaker = UView* (*)(const String& templateName, PLUXChannel* channel);
    static void setChannelPartMaker(ChannelPartMaker maker);
    // One step of a drag: where (bridge client coordinates) receives the mouse's next point;
    // false ends the drag. Null: the UI controller's pending events while the left button is held.
    using MouseTracker = bool (*)(MeterBridgeView& bridge, UPoint& where);
    static void setMouseTracker(MouseTracker tracker);

    // mixer, selectionTarget and meterController may be null; references are added. The bridge
    // becomes the mixer's dependent.
    MeterBridgeView(const URect& frame, PLUXMixerDevice* mixer, IController* selectionTarget,
                    RLMeterViewController* meterController, const Settings& settings);
    MeterBridgeView(const MeterBridgeView& other);
    MeterBridgeView& operator=(const MeterBridgeView&) = delete;
    ~MeterBridgeView() override;

    CmObject* clone() const override { return new MeterBridgeView(*this); }

    // The layout for a parent of width W and a meter content of width contentWidth.
    // controllerMeters and controllerRows are the controller's choice (ignored when fixed or
    // without a controller).
    static Layout computeLayout(int32 parentWidth, int32 contentWidth, const Settings& settings,
                                bool hasController, int32 controllerMeters, int32 controllerRows);
    // The frames of count channel views in page order for a parent of height parentHeight.
    static std::vector<FRect> placeFrames(int32 count, const Layout& layout, int32 parentHeight,
                                          const Settings& settings);

    // Recomputes the layout and the page and rebuilds the channel views; nothing unless the view
    // is in a window and has a mixer.
    void rebuild();
    // Shows the page of the mixer's first selected channel, and redraws.
    void showSelectedChannel();
    // The width of the content template built for the mixer's first audio channel (0 without).
    int32 contentWidth();

    void attached(UView* parent) override;
    void ancestorSized() override;
    bool draw(const URect& update) override;
    bool onMouseDown(const UPoint& where) override;
    bool hasTooltip() const override { return true; }
    bool getTooltip(String& out, const UPoint* where) override;
    // The mixer's changes: 100 shows the selected channel, anything else rebuilds. A change that
    // comes while the idle step is suspended (a project load making its channels) waits: the
    // bridge rebuilds at the first idle step after the suspension.
    void notify(CmObject* sender, int32 message) override;
    void onIdle(int64 tick) override;
    bool isRebuildPending() const { return rebuildPending; }

    PLUXMixerDevice* getMixer() const { return mixer; }
    RLMeterViewController* getMeterController() const { return meterController; }
    const Settings& getSettings() const { return settings; }
    void setSettings(const Settings& values) { settings = values; }
    uint32 getChannelCount() const { return channelCount; }
    uint32 getMetersPerPage() const { return metersPerPage; }
    uint32 getMetersPerRow() const { return metersPerRow; }
    uint32 getPageCount() const { return pageCount; }
    int32 getMeterWidth() const { return meterWidth; }
    // The channel view at a point of the client area, or null.
    MixerChannelView* channelViewAt(const UPoint& where) const;

private:
    MixerChannelView* makeChannelView(PLUXChannel* channel);
    void refreshChannelView(MixerChannelView* view);
    void addPeakText(MixerChannelView* view);
    // content: the template of the meter content, for which the editors' meter stands in.
    UView* makePart(const String& templateName, PLUXChannel* channel, bool content = false) const;
    MixerChannelView* findChannelView(PLUXChannel* channel) const;
    void sendSelection(PLUXChannel* channel);
    UPoint clampedPoint(const UPoint& where) const;
    int32 parentWidth() const;
    int32 parentHeight() const;

    PLUXMixerDevice* mixer;
    IController* selectionTarget;
    RLMeterViewController* meterController;
    FObject* layoutCalculator;
    Settings settings;
    uint32 channelCount = 0;
    uint32 metersPerPage = 0;
    uint32 metersPerRow = 0;
    uint32 pageCount = 0;
    int32 meterWidth = 0;
    bool followsMixer = false;
    bool rebuildPending = false;
};
