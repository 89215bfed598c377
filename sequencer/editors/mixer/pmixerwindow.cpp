/*
 * Keeps a row of channel strips in step with a mixer device. The window is a dependent of the
 * device and of each channel it lists: a channel change at the device leads to rebuild, a
 * departing channel to removeChannelStrip. The channel list is sorted by mixer index and the
 * strips stand in the row in the same order, so an index in the list doubles as the insert
 * position in the row. Link and unlink commands arrive as messages and go on to the device.
 */
#include "sequencer/editors/mixer/pmixerwindow.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/editors/mixer/pchannelstrip.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/mixer/slots/pmixerchannel.h"
#include "sequencer/mixer/slots/pmixerdevice.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/views/urowcolumn.h"
#include "sequencer/ui/window/scroll/uscrollview.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/urect.h"

#include <algorithm>
#include <cstring>

namespace {

// The message a channel sends when it goes away (besides the plain destroyed message 2).
constexpr int32 kChannelGoing = 3;

// The category and name of the action an "Interpret" or "CanInterpret" message carries (a command
// request or a command), or false.
bool actionNames(FMessage* message, const char8*& category, const char8*& name) {
    CmObject* action = message->getObject(GAction::kActionAttribute);
    if (!action) return false;
    if (action->isTypeOf("GAction", true)) {
        auto* request = static_cast<GAction*>(action);
        category = request->getCategory().text8();
        name = request->getName().text8();
        return true;
    }
    if (action->isTypeOf("GCommand", true)) {
        auto* command = static_cast<GCommand*>(action);
        category = command->getCategory().text8();
        name = command->getName().text8();
        return true;
    }
    return false;
}

bool isChannelStrip(UView* view) {
    return view && view->isTypeOf("PChannelStrip", true);
}

// Depth first, in drawing order.
PChannelStrip* findStripIn(const UView* parent, const UPoint& where) {
    for (UView* view = parent->getFirstSubView(); view; view = parent->getNextSubView(view)) {
        if (isChannelStrip(view)) {
            UPoint origin(0, 0);
            view->frameToWindow(origin);
            const FRect& frame = view->getFrameRect().rect;
            // The point is compared in window coordinates, with the right and bottom edges
            // excluded: a strip 80 wide at x 100 covers 100 to 179, and 180 already belongs to its
            // neighbour.
            if (where.x >= origin.x && where.x < origin.x + frame.getWidth() && where.y >= origin.y &&
                where.y < origin.y + frame.getHeight())
                return static_cast<PChannelStrip*>(view);
        }
        // The search descends without testing the bounds of the view itself, which is how strips
        // inside a scroll view or another container are found.
        if (PChannelStrip* inner = findStripIn(view, where)) return inner;
    }
    return nullptr;
}

} // namespace

PMixerWindow::PMixerWindow() = default;

PMixerWindow::PMixerWindow(const URect& frame, uint32 style, PMixerDevice* mixer, bool withScrollView)
    : UBaseView(frame, style, nullptr), device(mixer) {
    if (device) device->addDependent(this);
    const FRect client(0, 0, getClientWidth(), getClientHeight());
    stripRow = new URowColumn(URect(client), URowColumnLayout::kHorizontal);
    stripRow->setMargin(0, 0);
    // With a scroll view the row becomes its content and only the scroll view is added to the
    // window; content() makes the same choice later.
    if (withScrollView) {
        scrollView = new UScrollView(URect(client), kScrollStyle, stripRow, -1, kScrollBarWidth);
        scrollView->setAttach(kScrollSizeMode);
        addSubView(scrollView);
    } else {
        addSubView(stripRow);
    }
}

PMixerWindow::~PMixerWindow() {
    // Unregisters from the channels and the device while the pointers are still at hand, so that
    // none of them notifies a destroyed window.
    for (PMixerChannel* channel : channels) channel->removeDependent(this);
    channels.clear();
    if (device) device->removeDependent(this);
    device = nullptr;
}

PMixerChannel* PMixerWindow::getChannel(int32 index) const {
    return index >= 0 && index < countChannels() ? channels[size_t(index)] : nullptr;
}

UView* PMixerWindow::content() const {
    return scrollView ? static_cast<UView*>(scrollView) : static_cast<UView*>(stripRow);
}

bool PMixerWindow::accepts(PMixerChannel* channel) const {
    return !channelFilter || channelFilter->matches(channel);
}

PChannelStrip* PMixerWindow::stripOf(const PMixerChannel* channel) const {
    if (!stripRow || !channel) return nullptr;
    // Looks at the row's direct subviews only, and skips views that are no strips before the cast.
    for (UView* view = stripRow->getFirstSubView(); view; view = stripRow->getNextSubView(view))
        if (isChannelStrip(view) && static_cast<PChannelStrip*>(view)->getChannel() == channel)
            return static_cast<PChannelStrip*>(view);
    return nullptr;
}

void PMixerWindow::forgetChannel(PMixerChannel* channel) {
    auto found = std::find(channels.begin(), channels.end(), channel);
    // Doing nothing for an unlisted channel keeps removeDependent paired with the addDependent in
    // addChannelStrip.
    if (found == channels.end()) return;
    channels.erase(found);
    channel->removeDependent(this);
}

// Has three outcomes: the channel's own strip, a new wrapping strip when the channel makes some
// other view, or null when it makes none. The caller receives the reference.
PChannelStrip* PMixerWindow::createStrip(PMixerChannel* channel) {
    FObject* made = channel ? channel->createView(PChannelStrip::kStripViewKind) : nullptr;
    CmObject* object = made ? castToCmObject(made) : nullptr;
    if (object && object->isTypeOf("PChannelStrip", true)) return static_cast<PChannelStrip*>(object);
    if (!made) return nullptr;
    // A plain strip view: a strip shows it, asking the channel for it again in setChannel.
    made->release();
    return new PChannelStrip(URect(FRect(0, 0, 0, getClientHeight())), u"Channel Strip");
}

PChannelStrip* PMixerWindow::addChannelStrip(PMixerChannel* channel) {
    if (!channel || !stripRow || !accepts(channel)) return nullptr;
    PChannelStrip* strip = createStrip(channel);
    if (!strip) return nullptr;
    // A channel that is already listed is not registered a second time. A new one goes before the
    // first channel with a higher mixer index: with 0, 2 and 5 listed, index 3 lands at position
    // 2, and its strip becomes the third in the row.
    if (std::find(channels.begin(), channels.end(), channel) == channels.end()) {
        channel->addDependent(this);
        auto place = std::find_if(channels.begin(), channels.end(), [&](PMixerChannel* listed) {
            return listed->getMixerIndex() > channel->getMixerIndex();
        });
        channels.insert(place, channel);
    }
    strip->setChannel(channel);
    const auto position = std::find(channels.begin(), channels.end(), channel) - channels.begin();
    // On success the row takes over the strip's reference. On failure the listing and the
    // registration are undone and the strip is released here.
    if (!stripRow->insertSubView(int32(position), strip)) {
        forgetChannel(channel);
        strip->release();
        return nullptr;
    }
    return strip;
}

bool PMixerWindow::removeChannelStrip(PMixerChannel* channel) {
    // Done before the strip is looked up, so that the registration ends even if no strip shows the
    // channel. The result tells only whether a strip was found.
    forgetChannel(channel);
    PChannelStrip* strip = stripOf(channel);
    if (!strip) return false;
    // The channel may be going: the strip lets go of it without asking it anything.
    if (stripRow->removeSubView(strip)) strip->release();
    return true;
}

void PMixerWindow::updateSizeLimits() {
    UView* shown = content();
    if (!shown) return;
    const FRect& frame = shown->getFrameRect().rect;
    const int32 height = getFrameRect().rect.getHeight();
    const int32 rowWidth = stripRow ? stripRow->getFrameRect().rect.getWidth() : 0;
    // The rectangle carries limits rather than a place: with the content at left 0, a row 640 wide
    // and a window 400 high it is (0, 400, 640, 400).
    setSizeLimits(URect(FRect(frame.left, height, frame.left + rowWidth, height)));
}

void PMixerWindow::rebuild() {
    if (!stripRow || !device) return;
    UWindow* window = getWindow();
    // The earlier state is remembered and put back at the end, so that a caller that was already
    // collecting updates goes on collecting.
    const bool wasCollecting = window && window->isCollectingUpdates();
    if (window) window->collectUpdates(true);
    rebuilding = true;

    std::vector<PChannelStrip*> kept;
    // First pass: takes the strips that stay out of the row, in device order. The loop ends at the
    // first index for which the device has no channel.
    for (int32 i = 0; PMixerChannel* channel = device->getChannel(i); ++i) {
        PChannelStrip* strip = stripOf(channel);
        if (!strip || !accepts(channel)) continue;
        // Without this extra reference the release below could destroy the strip. It is later
        // handed to the row by insertSubView.
        strip->addRef();
        stripRow->removeSubView(strip);
        strip->release(); // the row's reference; ours is kept
        kept.push_back(strip);
    }
    // What is still in the row now belongs to channels that the device dropped or the filter
    // refuses, or is no strip at all.
    while (UView* left = stripRow->getFirstSubView()) {
        PMixerChannel* channel =
            isChannelStrip(left) ? static_cast<PChannelStrip*>(left)->getChannel() : nullptr;
        if (channel) forgetChannel(channel);
        if (stripRow->removeSubView(left)) left->release();
    }
    // The list now holds exactly the kept strips' channels, in the device's (mixer) order.
    channels.clear();
    for (size_t i = 0; i < kept.size(); ++i) {
        channels.push_back(kept[i]->getChannel());
        if (!stripRow->insertSubView(int32(i), kept[i])) kept[i]->release();
    }
    // Last pass: only channels without a kept strip reach addChannelStrip, which sorts them in by
    // mixer index.
    for (int32 i = 0; PMixerChannel* channel = device->getChannel(i); ++i)
        if (std::find(channels.begin(), channels.end(), channel) == channels.end() && accepts(channel))
            addChannelStrip(channel);

    rebuilding = false;
    stripRow->getLayout().layout(*stripRow);
    // The row is as wide as its strips, so that the scroll view and the size limits follow them.
    int32 right = 0;
    for (UView* view = stripRow->getFirstSubView(); view; view = stripRow->getNextSubView(view))
        right = std::max(right, int32(view->getFrameRect().rect.right));
    const FRect& row = stripRow->getFrameRect().rect;
    // With strips ending at 80, 160 and 240, a row at left 10 spans 10 to 250; an empty row gets
    // no width. This comes before updateSizeLimits, which reads the row's width.
    stripRow->setSize(URect(FRect(row.left, row.top, row.left + right, row.bottom)), false);
    updateSizeLimits();
    if (window) window->collectUpdates(wasCollecting);
    redraw();
}

PChannelStrip* PMixerWindow::findStripAt(const UPoint& where) const {
    return findStripIn(this, where);
}

PMixerChannel* PMixerWindow::findChannelAt(const UPoint& where) const {
    PChannelStrip* strip = findStripAt(where);
    return strip ? strip->getChannel() : nullptr;
}

int32 PMixerWindow::handleMessage(FMessage* message) {
    const bool interpret = message && message->isMessage(GAction::kInterpretMessage);
    if (!message || (!interpret && !message->isMessage(GAction::kCanInterpretMessage)))
        return UBaseView::handleMessage(message);
    const char8* category = nullptr;
    const char8* name = nullptr;
    // An action of another category or name is answered with 0 here, while messages of other kinds
    // go to the base view above.
    if (!actionNames(message, category, name) || !category || !name ||
        std::strcmp(category, kMixerCategory) != 0)
        return 0;
    const bool link = std::strcmp(name, kLinkChannels) == 0;
    if (!link && std::strcmp(name, kUnlinkChannels) != 0) return 0;
    // Only the interpret message acts on the device; the query just learns from the 1 that the
    // command is known.
    if (interpret && device) link ? device->linkChannels() : device->unlinkChannels();
    return 1;
}

void PMixerWindow::notify(CmObject* sender, int32 message) {
    // The device is handled first and completely, so its other messages never reach the channel
    // search below.
    if (device && sender == static_cast<CmObject*>(device)) {
        if (message == PMixerDevice::kChannelsChanged) rebuild();
        return;
    }
    if (message != PDeviceNode::kDestroyed && message != kChannelGoing) return;
    // Compared by address only: a channel that sends 2 from its destructor is no longer whole.
    auto found = std::find_if(channels.begin(), channels.end(), [&](PMixerChannel* channel) {
        return static_cast<CmObject*>(channel) == sender;
    });
    if (found == channels.end()) return;
    // Copied out of the list, as the iterator does not outlive the erase in forgetChannel.
    PMixerChannel* channel = *found;
    // The device hears of the departure before the strip goes. Should that already cause a rebuild
    // that drops the channel, removeChannelStrip finds nothing left to do.
    if (device) device->notify(sender, message);
    removeChannelStrip(channel);
    updateSizeLimits();
}
