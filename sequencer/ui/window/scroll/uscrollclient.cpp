// The clip view of a scroll view.
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/window/scroll/uscrollview.h"

UScrollClient::UScrollClient() : UScrollClient(URect(), UBrush()) {}

// The brush is copied, so the clip view owns its own. `previousFrame` starts as the initial frame,
// so the first resize message has a valid old size.
UScrollClient::UScrollClient(const URect& frame, const UBrush& background)
    : UView(frame, nullptr), brush(new UBrush(background)), previousFrame(frame.rect) {}

UScrollClient::UScrollClient(const UScrollClient& other)
    : UView(other), brush(new UBrush(*other.brush)), previousFrame(other.frameRect.rect) {}

UScrollClient::~UScrollClient() {
    delete brush;
}

void UScrollClient::setBrush(const UBrush& value) {
    *brush = value;
}

// Null while the clip view has no parent or sits in some other view; callers then work with style
// 0 and skip the owner.
UScrollView* UScrollClient::scrollView() const {
    return parent && parent->isTypeOf("UScrollView") ? static_cast<UScrollView*>(parent) : nullptr;
}

// A context menu request whose base view is the clip view itself, not something inside it, goes to
// the client view. Without a client view it takes the default path.
int32 UScrollClient::handleMessage(FMessage* message) {
    if (message && message->isMessage(kContextMenuMessage) && message->getObject(kBaseViewKey) == this)
        if (UView* client = getClientView()) return client->handleMessage(message);
    return UView::handleMessage(message);
}

bool UScrollClient::drawSubViews(const URect& update) {
    const UScrollView* owner = scrollView();
    const UScrollView::StyleBits style = owner ? owner->getStyle() : 0;
    UView* client = getClientView();
    if ((style & UScrollView::kBackgroundOutsideClient) && client) {
        // Only the strips the client view leaves uncovered.
        const FRect c = client->getFrameRect().rect;
        // The four strips do not overlap. In an area of 100 x 100 with the client at (10, 20, 50,
        // 60) they are left (0, 0, 10, 100), top (10, 0, 100, 20), right (50, 20, 100, 100) and
        // bottom (10, 60, 50, 100).
        const int32 w = getClientWidth(), h = getClientHeight();
        const FRect strips[] = {FRect(0, 0, c.left, h), FRect(c.left, 0, w, c.top),
                                FRect(c.right, c.top, w, h), FRect(c.left, c.bottom, c.right, h)};
        UDrawPort port(this);
        port.setBrush(*brush);
        for (FRect strip : strips)
            if (strip.bound(update.rect)) port.fillRect(URect(strip));
    } else if (!(style & UScrollView::kNoClipBackground)) {
        UDrawPort port(this);
        port.setBrush(*brush);
        port.fillRect(update);
    }
    return UView::drawSubViews(update);
}

const UBrush* UScrollClient::getBackgroundBrush(UView*) const {
    return brush;
}

bool UScrollClient::resized(const URect& oldClient) {
    UScrollView* owner = scrollView();
    if (UView* client = getClientView()) {
        // The client hears of the old and new size before the fit styles below change its frame.
        // `previousFrame` is updated only at the end because this message still needs the old one.
        FMessage message(UScrollView::kUpdateSizeMessage);
        message.setObject(UScrollView::kOldSizeKey, new URect(previousFrame), 1);
        message.setObject(UScrollView::kNewSizeKey, new URect(clientRect.rect), 1);
        client->handleMessage(&message);
        const UScrollView::StyleBits style = owner ? owner->getStyle() : 0;
        FRect f = client->getFrameRect().rect;
        // Height wins when both fit styles are set. The other dimension stays free, so the client
        // can still scroll along it.
        if (style & UScrollView::kClientFitsHeight)
            f.bottom = f.top + getClientHeight();
        else if (style & UScrollView::kClientFitsWidth)
            f.right = f.left + getClientWidth();
        if (f != client->getFrameRect().rect) client->setSize(URect(f), false);
    }
    previousFrame = frameRect.rect;
    return UView::resized(oldClient);
}

bool UScrollClient::setSubViewSize(UView* subView, const URect& frame, bool invalidate) {
    UView::setSubViewSize(subView, frame, invalidate);
    // A new client size can make an automatic bar necessary or superfluous, so the owner checks
    // again; other sub views do not matter here.
    if (subView && subView == getClientView())
        if (UScrollView* owner = scrollView()) owner->updateAutomaticBars();
    return true;
}
