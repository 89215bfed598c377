/*
 * Shows one page of the mixer's channels as a row or grid of channel strips, rebuilt from scratch
 * arithmetic whenever the mixer, the selection page or the surrounding size changes. `rebuild` is
 * the hub: it measures the parent, asks `computeLayout` for the page, takes over the strips
 * already made, creates the others and places them with `placeFrames`. The optional meter
 * controller holds the current page, and the bridge reports buttons and label back to it. Mixer
 * messages arrive in `notify`, which puts the work off to `onIdle` while idle processing is
 * suspended. Channels, mixer, selection target and controller are reference counted, so each
 * pointer a view keeps is paired with a release in its destructor.
 */
#include "sequencer/app/live/meterbridgeview.h"

#include "sequencer/app/live/ieditorhooks.h"
#include "sequencer/app/live/rlmeterviewcontroller.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/channels/pluxinputchannel.h"
#include "sequencer/mixer/engine/levels/pluxmixervalues.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/collectupdatesguard.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Shared by all bridges. While it is set, `makePart` asks neither the skin nor the editors' hooks.
MeterBridgeView::ChannelPartMaker partMaker = nullptr;

// The button constants are bit masks, tested with & against the controller's button state.
constexpr int32 kRightButton = 4;
constexpr int32 kLeftButton = 1;
constexpr int32 kMinMeterWidth = 10;
constexpr int32 kMaxMeterWidth = 150;
// The size of the editors' meter that stands in for a content template the skin lacks.
constexpr int32 kFallbackContentWidth = 24;
constexpr int32 kFallbackContentHeight = 160;

// A divisor the skin gives as 0 counts as 1.
int32 atLeastOne(int32 value) {
    return value < 1 ? 1 : value;
}
// Unlike `atLeastOne` this lets negative divisors through and replaces just 0.
int32 nonZero(int32 value) {
    return value == 0 ? 1 : value;
}

// An unchecked cast: use it on items of a subview list, which are views.
UView* viewOf(CmObject* object) {
    return static_cast<UView*>(object);
}

// True for the channels that carry a device bus (input, output and monitoring channels).
bool isBusChannel(PLUXChannel* channel) {
    void* found = nullptr;
    // A successful query hands out a reference. It is given back at once, since the answer alone
    // matters here.
    if (channel->queryInterface(IDeviceBusOwner::iid, &found) != kResultOk || !found) return false;
    static_cast<IDeviceBusOwner*>(found)->release();
    return true;
}

} // namespace

// ---- Layout arithmetic ----

int32 MeterLayoutCalculator::fitCount(int32 length, int32 fallback, int32 unit, int32 reserved, int32 minimum,
                                      int32 maximum) {
    // The fallback is returned just for a length of 0 or less; otherwise the result is held
    // between minimum and maximum.
    if (length <= 0) return fallback;
    // Each meter takes its unit plus one pixel. Length 1000, unit 40 and 16 reserved give 984 / 41
    // = 24 meters.
    const double n = std::floor((double(length) - double(reserved)) / double(nonZero(unit + 1)));
    if (n < minimum) return minimum;
    return n < double(maximum) ? int32(n) : maximum;
}

// Width of one meter when count of them share length: the share is held to 10..150 and one pixel
// is taken off as the gap, so a result is 0 (no room or no meters) or 9..149. Length 984 for 24
// meters gives 41 - 1 = 40.
int32 MeterLayoutCalculator::meterWidthFor(int32 length, int32 count) {
    if (length < kMinMeterWidth || count <= 0) return 0;
    const int32 q = int32(double(length) / double(count));
    return std::clamp(q, kMinMeterWidth, kMaxMeterWidth) - 1;
}

// The fewest meters come from the widest meter and the most from the narrowest. Length 1000 and
// unit 40 leave 960, so minimum 960 / 150 = 6 and maximum 960 / 10 = 96. For a length of 0 or less
// the outputs stay untouched, so the caller has to set them beforehand.
bool MeterLayoutCalculator::countRange(int32 length, int32 unit, int32& minimum, int32& maximum) {
    if (length <= 0) return false;
    const double rest = double(length) - double(unit);
    minimum = int32(std::floor(rest / kMaxMeterWidth));
    if (minimum <= 0) minimum = 1;
    maximum = int32(std::floor(rest / kMinMeterWidth));
    if (maximum < minimum) maximum = minimum;
    return true;
}

// Works without a view or mixer, from numbers alone. Width 1000, content 40, 8 meters per group
// and a group margin of 4 give 24 / 8 = 3 groups, 4 * 4 = 16 reserved pixels, 24 meters per page
// and a meter width of 40.
MeterBridgeView::Layout MeterBridgeView::computeLayout(int32 width, int32 contentWidth,
                                                       const Settings& settings, bool hasController,
                                                       int32 controllerMeters, int32 controllerRows) {
    // An estimate made before any margin is known: the meters that would fit without margins,
    // divided into groups. The margins reserved below follow from it.
    const int32 groups = width / nonZero(contentWidth + 1) / atLeastOne(settings.meterPerGroup);
    const int32 reserved = settings.marginMeterGroup * (groups + 1);
    // The controller's meter count matters only when the skin leaves the layout open; 0 means that
    // the width decides.
    const int32 controllerCount = (!settings.isMeterLayoutFixed && hasController) ? controllerMeters : 0;
    int32 minimum = 0;
    int32 maximum = 0;
    if (controllerCount == 0)
        MeterLayoutCalculator::countRange(width, contentWidth, minimum, maximum);
    else
        maximum = controllerCount;
    Layout layout;
    const int32 n = MeterLayoutCalculator::fitCount(width, 0, contentWidth, reserved, minimum, maximum);
    // With a controller count the page holds exactly that many meters, even where the width has
    // room for fewer. They become narrower instead.
    layout.metersPerPage = n < controllerCount ? controllerCount : n;
    if (settings.isMeterLayoutFixed || !hasController)
        layout.metersPerRow = layout.metersPerPage;
    else
        layout.metersPerRow = controllerMeters / atLeastOne(controllerRows);
    // The width is shared out per row, not per page: 32 meters in 2 rows are sized as 16 side by
    // side.
    layout.meterWidth = MeterLayoutCalculator::meterWidthFor(width - reserved, layout.metersPerRow);
    return layout;
}

// Absent properties get defaults that work: an empty template name makes `makePart` return null,
// one meter per group makes each meter its own group, and a fixed layout leaves the controller's
// meter counts aside.
MeterBridgeView::Settings MeterBridgeView::settingsOf(const UIViewElement& element) {
    Settings settings;
    settings.contentTemplate = String(element.getPropertyText("contentTemplate").c_str());
    settings.backgroundTemplate = String(element.getPropertyText("backgroundTemplate").c_str());
    settings.peakTextTemplate = String(element.getPropertyText("peakTextTemplate").c_str());
    settings.marginMeter = element.getPropertyInt("marginMeter", 0);
    settings.marginMeterGroup = element.getPropertyInt("marginMeterGroup", 0);
    settings.marginMeterRow = element.getPropertyInt("marginMeterRow", 0);
    settings.meterContentWidthOffset = element.getPropertyInt("meterContentWidthOffset", 0);
    settings.meterContentHeightOffset = element.getPropertyInt("meterContentHeightOffset", 0);
    settings.meterChannelBorder = element.getPropertyInt("meterChannelBorder", 0);
    settings.meterPerGroup = element.getPropertyInt("meterPerGroup", 1);
    settings.isMeterLayoutFixed = element.getPropertyBool("isMeterLayoutFixed", true);
    return settings;
}

std::vector<FRect> MeterBridgeView::placeFrames(int32 count, const Layout& layout, int32 height,
                                                const Settings& settings) {
    std::vector<FRect> frames;
    const int32 perRow = atLeastOne(layout.metersPerRow);
    const int32 rows = atLeastOne(layout.metersPerPage / perRow);
    const int32 perGroup = atLeastOne(settings.meterPerGroup);
    // Every row owns height / rows pixels, the row margin included. Height 400, 2 rows and a
    // margin of 10 give strips 190 high, the second row starting at 200.
    const int32 rowHeight = height / rows - settings.marginMeterRow;
    int32 x = 0;
    int32 y = 0;
    for (int32 i = 0; i < count; ++i) {
        if (i > 0 && i % perRow == 0) {
            x = 0;
            y += rowHeight + settings.marginMeterRow;
        }
        // Groups count over the whole page, not within a row.
        const int32 left = x + (i % perGroup == 0 ? settings.marginMeterGroup : 0);
        const int32 right = left + layout.meterWidth;
        frames.emplace_back(left, y, right, y + rowHeight);
        // The meter margin follows each strip, and the group margin comes on top where a group
        // starts. With width 40, meter margin 1 and group margin 4 the first two strips lie at
        // 4..44 and 45..85.
        x = right + settings.marginMeter;
    }
    return frames;
}

// ---- Channel views ----

MixerChannelView::MixerChannelView(const URect& frame, PLUXChannel* channel)
    : UView(frame, nullptr), channel(channel) {
    if (channel) channel->addRef();
    setTakesRightClicks(true);
    setAttach(kAttachTop | kAttachBottom);
}

// The copy shares the channel and takes its own reference, which its destructor gives back.
MixerChannelView::MixerChannelView(const MixerChannelView& other) : UView(other), channel(other.channel) {
    if (channel) channel->addRef();
}

MixerChannelView::~MixerChannelView() {
    // The subviews were built for this channel, so they go before the channel's reference does.
    removeAllSubViews();
    if (channel) channel->release();
}

// A right press resets the meters of the whole mixer, not just of this channel. Other presses are
// refused with false; choosing a channel is the work of the bridge's own `onMouseDown`.
bool MixerChannelView::onMouseDown(const UPoint&) {
    UController* ui = UController::instance();
    if (!ui || !(ui->getMouseEventButtons() & kRightButton)) return false;
    if (PLUXMixerDevice* mixer = PLUXMixerDevice::instance()) mixer->resetMeters(true, true);
    return true;
}

// The width the strip had when it was made, or 0 if none was recorded; `refreshChannelView` then
// leaves the width alone.
int32 MixerChannelView::getOrigWidth() const {
    FStringIDAttribute* cell = findAttributeValue(getAttributeList(), kOrigWidthAttribute);
    return cell ? int32(cell->getInt()) : 0;
}

void MixerChannelView::setOrigWidth(int32 width) {
    setAttributeValueInt(getAttributeList(), kOrigWidthAttribute, width);
}

// The peak text is recognised by the mark `addPeakText` puts into its attributes, not by its type
// or position. The result is borrowed, without a reference for the caller.
UView* MixerChannelView::findPeakTextView() const {
    std::unique_ptr<CmIterator> it(getSubViews().newIterator());
    while (!it->isDone()) {
        UView* sub = viewOf(it->next());
        FStringIDAttribute* cell =
            findAttributeValue(static_cast<const UView*>(sub)->getAttributeList(), kPeakTextAttribute);
        if (cell && cell->getInt() == kPeakTextMark) return sub;
    }
    return nullptr;
}

// ---- The bridge ----

void MeterBridgeView::setChannelPartMaker(ChannelPartMaker maker) {
    partMaker = maker;
}

MeterBridgeView::MeterBridgeView(const URect& frame, PLUXMixerDevice* mixer, IController* selectionTarget,
                                 RLMeterViewController* meterController, const Settings& settings)
    : UView(frame, u"MeterBridge"), mixer(mixer), selectionTarget(selectionTarget),
      meterController(meterController), layoutCalculator(new MeterLayoutCalculator), settings(settings) {
    if (mixer) {
        mixer->addRef();
        mixer->addDependent(this);
        // Remembers that this object is registered with the mixer, so that the destructor takes
        // back just a registration made here.
        followsMixer = true;
    }
    if (selectionTarget) selectionTarget->addRef();
    if (meterController) meterController->addRef();
    setWantsAncestorSize(true);
    setTakesRightClicks(true);
}

// The copy shares mixer, targets and layout calculator with one reference each, but does not
// register with the mixer as the other constructor does.
MeterBridgeView::MeterBridgeView(const MeterBridgeView& other)
    : UView(other), mixer(other.mixer), selectionTarget(other.selectionTarget),
      meterController(other.meterController), layoutCalculator(other.layoutCalculator),
      settings(other.settings), channelCount(other.channelCount), metersPerPage(other.metersPerPage),
      metersPerRow(other.metersPerRow), pageCount(other.pageCount), meterWidth(other.meterWidth) {
    if (mixer) mixer->addRef();
    if (selectionTarget) selectionTarget->addRef();
    if (meterController) meterController->addRef();
    if (layoutCalculator) layoutCalculator->addRef();
}

MeterBridgeView::~MeterBridgeView() {
    // Idle calls are on exactly while a rebuild is pending, so they need to be switched off only
    // then.
    if (rebuildPending) enableIdle(false);
    removeAllSubViews();
    if (mixer) {
        // The registration ends before the reference is given back, while the mixer is still sure
        // to exist.
        if (followsMixer) mixer->removeDependent(this);
        mixer->release();
    }
    if (selectionTarget) selectionTarget->release();
    if (meterController) {
        // The controller may point to another bridge by now, and that link has to stay.
        if (meterController->getView() == this) meterController->setView(nullptr);
        meterController->release();
    }
    if (layoutCalculator) layoutCalculator->release();
}

namespace {

// Takes the place of `trackWithController` in drags of all bridges; null goes back to it.
MeterBridgeView::MouseTracker mouseTracker = nullptr;

// The next point of a drag from the UI controller: false once the left button is up or the
// event loop ends the tracking.
bool trackWithController(MeterBridgeView& bridge, UPoint& where) {
    UController* ui = UController::instance();
    if (!ui || !(ui->getMouseButtons() & kLeftButton) || !ui->processPendingEvent()) return false;
    return bridge.getMousePosition(where);
}

} // namespace

void MeterBridgeView::setMouseTracker(MouseTracker tracker) {
    mouseTracker = tracker;
}

// Layout measures the parent, because the bridge's own size is a result of it: `rebuild` ends by
// sizing the bridge to its content.
int32 MeterBridgeView::parentWidth() const {
    return getParent() ? getParent()->getClientWidth() : 0;
}

int32 MeterBridgeView::parentHeight() const {
    return getParent() ? getParent()->getClientHeight() : 0;
}

// Sources are tried in order: the installed maker, whose answer is final even when null, then the
// skin's template, then the editors' meter, which stands in for content but not for background or
// peak text. The caller owns the returned reference.
UView* MeterBridgeView::makePart(const String& templateName, PLUXChannel* channel, bool content) const {
    if (!channel || templateName.isEmpty()) return nullptr;
    if (partMaker) return partMaker(templateName, channel);
    // The template lookup takes 8-bit text, so a copy is converted and the setting keeps its form.
    String name(templateName);
    name.toMultiByte();
    if (UView* view = UIWizard::instance()->createViewFromTemplate(name.text8(), channel->getController()))
        return view;
    // Until the skin has the template, the editors' meter stands for the channel's content.
    IEditorHooks* hooks = EditorHooks::get();
    if (!hooks || !content) return nullptr;
    UValue* meter = channel->getAllMeterLevelValue();
    return hooks->createChannelMeterView(URect(FRect(0, 0, kFallbackContentWidth, kFallbackContentHeight)),
                                         meter);
}

// Builds a content view for the first audio channel just to measure it, and lets it go again. The
// result is 0 without a mixer, a channel or a usable template.
int32 MeterBridgeView::contentWidth() {
    PLUXChannel* first = mixer ? mixer->getAudioChannel(0) : nullptr;
    UView* content = makePart(settings.contentTemplate, first, true);
    if (!content) return 0;
    const int32 width = content->getClientWidth();
    content->release();
    return width;
}

MixerChannelView* MeterBridgeView::findChannelView(PLUXChannel* channel) const {
    std::unique_ptr<CmIterator> it(getSubViews().newIterator());
    while (!it->isDone()) {
        UView* sub = viewOf(it->next());
        if (sub->isTypeOf("MixerChannelView") && static_cast<MixerChannelView*>(sub)->getChannel() == channel)
            return static_cast<MixerChannelView*>(sub);
    }
    return nullptr;
}

void MeterBridgeView::addPeakText(MixerChannelView* view) {
    UView* peak = makePart(settings.peakTextTemplate, view->getChannel());
    if (!peak) return;
    // Without this mark `findPeakTextView` would not find the view, and a later refresh would add
    // a second one.
    setAttributeValueInt(peak->getAttributeList(), MixerChannelView::kPeakTextAttribute,
                         MixerChannelView::kPeakTextMark);
    peak->setAttach(kAttachAll);
    // A successful `addSubView` takes over the caller's reference; on failure it is still ours to
    // release. The other calls here follow the same rule.
    if (!view->addSubView(peak)) peak->release();
}

MixerChannelView* MeterBridgeView::makeChannelView(PLUXChannel* channel) {
    UView* content = makePart(settings.contentTemplate, channel, true);
    if (!content) return nullptr;
    // The size is read before the content is inset, since the strip's own size and recorded width
    // derive from the template's full size.
    const int32 w = content->getFrameRect().rect.getWidth();
    const int32 h = content->getFrameRect().rect.getHeight();
    // The content is inset within the strip. A 24 x 160 template with offsets 1 and 3 and border 2
    // gets the rectangle 1, 13, 23, 153 in a strip 24 x 158.
    content->setSize(URect(FRect(settings.meterContentWidthOffset, settings.meterContentHeightOffset + 10,
                                 w - settings.meterContentWidthOffset,
                                 h - 2 * settings.meterChannelBorder - settings.meterContentHeightOffset)),
                     false);
    content->setAttach(kAttachAll);

    auto* view = new MixerChannelView(URect(FRect(0, 0, w, h - settings.meterChannelBorder)), channel);
    view->setOrigWidth(w);
    if (UView* background = makePart(settings.backgroundTemplate, channel)) {
        background->setAttach(kAttachAll);
        if (!view->addSubView(background)) background->release();
    }
    if (!view->addSubView(content)) content->release();
    // The strip still has the template's width here, so the layout's meter width decides.
    // `rebuild` has to set it before making strips.
    if (meterWidth >= kPeakTextMinWidth) addPeakText(view);
    return view;
}

void MeterBridgeView::refreshChannelView(MixerChannelView* view) {
    UView* peak = view->findPeakTextView();
    const int32 width = view->getClientWidth();
    if (width < kPeakTextMinWidth && peak) {
        view->removeSubView(peak);
        // `removeSubView` hands the reference back, so it is released here.
        peak->release();
    } else if (width >= kPeakTextMinWidth && !peak) {
        addPeakText(view);
    }
    // The strip returns to the width it was made with before `rebuild` gives it its new frame, so
    // each stretch starts from the same width.
    const int32 original = view->getOrigWidth();
    if (original > 0 && original != view->getClientWidth()) {
        FRect frame = view->getFrameRect().rect;
        frame.right = frame.left + original;
        view->setSize(URect(frame), false);
    }
}

// Does nothing until the bridge is attached in a window and has a mixer; `attached` calls it once
// more at that point. Strips of channels that stay on the page are used again, the others are
// dropped.
void MeterBridgeView::rebuild() {
    UWindow* window = getWindow();
    if (!window || !isAttached() || !mixer) return;
    const CollectUpdatesGuard collecting(window);

    channelCount = uint32(mixer->countAudioChannels());
    const bool hasController = meterController != nullptr;
    const Layout layout = computeLayout(parentWidth(), contentWidth(), settings, hasController,
                                        hasController ? meterController->getPageMeters() : 0,
                                        hasController ? meterController->getPageRows() : 0);
    metersPerPage = uint32(layout.metersPerPage < 0 ? 0 : layout.metersPerPage);
    metersPerRow = uint32(layout.metersPerRow < 0 ? 0 : layout.metersPerRow);
    meterWidth = layout.meterWidth;
    // Rounded up: 30 channels at 24 per page give 53 / 24 = 2 pages. With no meters per page the
    // previous count stays.
    if (metersPerPage != 0) pageCount = (channelCount + metersPerPage - 1) / metersPerPage;
    if (meterController) meterController->updatePageButtons(channelCount > 0);

    const uint32 page = meterController ? uint32(meterController->getPage()) : 0;
    const uint32 first = page * metersPerPage;
    // Computed in 64 bits so that the product cannot wrap before it is cut to the channel count.
    const uint32 end = std::min<uint64>(channelCount, uint64(page + 1) * metersPerPage);

    // The page's channels in order; a missing number or a bus channel leaves no gap.
    std::vector<MixerChannelView*> shown;
    const int32 audioCount = mixer->countAudioChannels();
    for (uint32 i = first; i < end; ++i) {
        PLUXChannel* channel = nullptr;
        for (int32 k = 0; k < audioCount && !channel; ++k) {
            PLUXChannel* candidate = mixer->getAudioChannel(k);
            // Mixer indices count from 1, and a channel's place in the audio list need not match
            // its index, hence the search. Page 1 with 24 meters covers i = 24..47, that is
            // indices 25..48.
            if (candidate && candidate->getMixerIndex() == int32(i + 1)) channel = candidate;
        }
        if (!channel || isBusChannel(channel)) continue;
        if (MixerChannelView* kept = findChannelView(channel)) {
            // Taken out before `removeAllSubViews` below, so that the strip and its reference
            // survive until it is added again.
            removeSubView(kept);
            refreshChannelView(kept);
            shown.push_back(kept);
        } else if (MixerChannelView* made = makeChannelView(channel)) {
            shown.push_back(made);
        }
    }
    removeAllSubViews();

    const std::vector<FRect> frames = placeFrames(int32(shown.size()), layout, parentHeight(), settings);
    for (size_t i = 0; i < shown.size(); ++i) {
        shown[i]->setSize(URect(frames[i]), false);
        if (!addSubView(shown[i])) shown[i]->release();
    }
    sizeToContent(0, 0);
    // The label gets a half-open range counted from 0, already cut to the channel count.
    if (meterController) meterController->updatePageLabel(first, end, channelCount);
}

void MeterBridgeView::showSelectedChannel() {
    PMixerChannel* selected = mixer ? mixer->getSelectedChannel(0) : nullptr;
    if (!selected) return;
    const uint32 k = uint32(selected->getMixerIndex());
    const uint32 page = meterController ? uint32(meterController->getPage()) : 0;
    const uint64 last = std::min<uint64>(channelCount, uint64(page + 1) * metersPerPage);
    // The index counts from 1, so the page's lower bound is exclusive and its upper one inclusive.
    // At 24 per page, index 48 is still on page 1, and (48 - 1) / 24 = 1 agrees.
    const bool onPage = uint64(page) * metersPerPage < k && k <= last;
    // Without a controller there is no page to turn, and the outline is merely redrawn.
    if (!onPage && meterController) {
        meterController->setPage(metersPerPage == 0 || k == 0 ? 0 : int32((k - 1) / metersPerPage));
        rebuild();
    }
    invalidate();
}

void MeterBridgeView::attached(UView* parent) {
    UView::attached(parent);
    rebuild();
}

// The parent's size decides how many meters fit, so a change around the bridge needs a new layout.
void MeterBridgeView::ancestorSized() {
    rebuild();
}

void MeterBridgeView::notify(CmObject* sender, int32 message) {
    if (!mixer || sender != static_cast<CmObject*>(mixer)) {
        UView::notify(sender, message);
        return;
    }
    UController* ui = UController::instance();
    if (ui && ui->isIdleSuspended()) {
        // Dropping the change would leave the bridge without the channels a project load made.
        if (!rebuildPending) {
            rebuildPending = true;
            enableIdle(true);
        }
        return;
    }
    if (message == kSelectionChanged)
        showSelectedChannel();
    else
        rebuild();
}

void MeterBridgeView::onIdle(int64) {
    UController* ui = UController::instance();
    if (!rebuildPending || (ui && ui->isIdleSuspended())) return;
    // Cleared before the rebuild, so that a change reported during it can ask for another one.
    rebuildPending = false;
    enableIdle(false);
    rebuild();
}

bool MeterBridgeView::draw(const URect& update) {
    UView::draw(update);
    // The skin's outline colour, else standard palette colour 1 (also without a scheme).
    constexpr int32 kOutlinePaletteIndex = 1;
    UColor colour(kOutlinePaletteIndex);
    if (UScheme* scheme = getScheme())
        scheme->findColorOrStandard(kOutlineColourName, kOutlinePaletteIndex, colour);
    UDrawPort port(this);
    port.setPen(UPen(colour));
    std::unique_ptr<CmIterator> it(getSubViews().newIterator());
    while (!it->isDone()) {
        UView* sub = viewOf(it->next());
        if (!sub->isTypeOf("MixerChannelView")) continue;
        PLUXChannel* channel = static_cast<MixerChannelView*>(sub)->getChannel();
        const FRect& frame = sub->getFrameRect().rect;
        if (!channel || !frame.intersects(update.rect)) continue;
        UValue* selection = channel->getSelectedValue();
        // A selection value of 0 or less means not selected.
        if (!selection || selection->getValue() <= 0) continue;
        port.frameRect(URect(FRect(frame.left, frame.top + kOutlineTopOffset, frame.right, frame.bottom)));
    }
    return true;
}

MixerChannelView* MeterBridgeView::channelViewAt(const UPoint& where) const {
    std::unique_ptr<CmIterator> it(getSubViews().newIterator());
    while (!it->isDone()) {
        UView* sub = viewOf(it->next());
        if (!sub->isTypeOf("MixerChannelView")) continue;
        const FRect& frame = sub->getFrameRect().rect;
        // Right and bottom edges are exclusive, so strips that touch never both match. A point in
        // a margin finds none.
        if (where.x >= frame.left && where.x < frame.right && where.y >= frame.top && where.y < frame.bottom)
            return static_cast<MixerChannelView*>(sub);
    }
    return nullptr;
}

// Keeps the point inside the bridge, so a drag past the edge still reaches the strips there. For a
// 200 x 100 client area x stays in 1..198 and y in 3..96.
UPoint MeterBridgeView::clampedPoint(const UPoint& where) const {
    const int32 right = getClientWidth() - 1;
    const int32 bottom = getClientHeight() - 3;
    UPoint p(where.x, where.y);
    p.x = std::max(1, std::min(p.x, right - 1));
    p.y = std::max(3, std::min(p.y, bottom - 1));
    return p;
}

// Needs a selection target; `onMouseDown` has checked for one before it gets here.
void MeterBridgeView::sendSelection(PLUXChannel* channel) {
    auto* message = new FMessage(kSelectChannelMessage);
    message->setObject("Channel", channel, 2);
    selectionTarget->handleMessage(message);
    message->release();
}

bool MeterBridgeView::onMouseDown(const UPoint& where) {
    if (!selectionTarget) return true;
    UController* ui = UController::instance();
    if (ui && (ui->getMouseEventButtons() & kRightButton)) {
        if (mixer) mixer->resetMeters(true, true);
        return true;
    }
    // The selection target may let go of the bridge while it hears of a channel.
    addRef();
    selectionTarget->addRef();
    // The bridge's window is the active one while the drag lasts; the one active before comes
    // back afterwards (when it is still open).
    UDesktop* desktop = UDesktop::instance();
    UWindow* previous = desktop ? desktop->getActiveWindow() : nullptr;
    UWindow* own = getWindow();
    // The window may be closed during the drag; the reference keeps the object valid for the check
    // afterwards.
    if (previous) previous->addRef();
    if (own && own != previous) own->activate(true);
    PLUXChannel* last = nullptr;
    UPoint point = clampedPoint(where);
    // The pressed point is handled before the tracker is asked, so a plain click selects too.
    // Strips are looked up anew for each point, since a selection can turn the page and rebuild
    // them.
    for (;;) {
        MixerChannelView* view = channelViewAt(point);
        PLUXChannel* channel = view ? view->getChannel() : nullptr;
        // One message per change of channel. Crossing a margin does not reset the last channel, so
        // coming back to it sends nothing.
        if (channel && channel != last) {
            sendSelection(channel);
            last = channel;
        }
        UPoint next;
        if (!(mouseTracker ? mouseTracker(*this, next) : trackWithController(*this, next))) break;
        point = clampedPoint(next);
    }
    if (previous) {
        if (previous != own && previous->isWindowOpen()) previous->activate(true);
        previous->release();
    }
    selectionTarget->release();
    // Has to come last: it may destroy the bridge, so no member may be used after it.
    release();
    return true;
}

// Returns true in each case, with an empty text where no channel lies. With an enabled index the
// text reads like "3 - Bass", otherwise just "Bass".
bool MeterBridgeView::getTooltip(String& out, const UPoint* where) {
    out = String();
    out.toWideString();
    MixerChannelView* view = where ? channelViewAt(*where) : nullptr;
    PLUXChannel* channel = view ? view->getChannel() : nullptr;
    if (!channel) return true;
    const String name(channel->getTitle() ? channel->getTitle() : u"");
    UValue* index = channel->getValue("mixerIndex");
    if (index && index->plugIsEnabled()) {
        out.printf("%d - ", index->getValue());
        // The formatted number is made wide before the wide title is appended.
        out.toWideString();
        out.append(name);
    } else {
        out = name;
    }
    return true;
}
