/*
 * Shows a picture window in one of two modes fixed at construction. As a splash it opens without a
 * loop, and status changes are painted directly; as an about box it blocks in a modal run that a
 * click or key ends. The picture sets the window size and is drawn as the background behind the
 * labels.
 */
#include "sequencer/ui/standard/uaboutdialog.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/views/ulabel.h"

namespace {

constexpr int32 kPlainWidth = 400;
constexpr int32 kPlainHeight = 300;

// Each side falls back by itself: a picture 640 wide with height 0 gives 640 x 300.
URect frameFor(UBitmap* picture) {
    const int32 width = picture && picture->getWidth() > 0 ? picture->getWidth() : kPlainWidth;
    const int32 height = picture && picture->getHeight() > 0 ? picture->getHeight() : kPlainHeight;
    return URect(FRect(0, 0, width, height));
}

} // namespace

UAboutDialog::UAboutDialog(bool splashMode, const char16* titleText, UBitmap* image)
    : UModalDialog(frameFor(image),
                   splashMode ? uint32(kAlwaysOnTop | kNoActivate) : uint32(kTitle | kFrame | kCloseButton),
                   titleText ? titleText : u""),
      splash(splashMode), picture(image) {
    // Balanced by the release in the destructor; the dialog keeps the picture alive for drawFrame.
    if (picture) picture->addRef();
    // The splash is a bare picture on top while the program starts: no title, frame or close
    // button, so the user cannot close it half-way. Its style replaces the dialog look.
    if (splash) setStyleBeforeOpen(kAlwaysOnTop | kNoActivate);
}

UAboutDialog::~UAboutDialog() {
    if (picture) picture->release();
}

ULabel* UAboutDialog::addLabel(const URect& rect, const char16* text, const UFont& font, int32 style) {
    auto* label = new ULabel(rect, text, style, 0);
    label->setTextFont(font);
    // A label the dialog did not accept still belongs to this method, so it is released here.
    if (!addSubView(label)) {
        label->release();
        return nullptr;
    }
    return label;
}

void UAboutDialog::setStatusText(const char16* text) {
    if (!statusLabel) return;
    statusLabel->setName(text);
    // The start-up steps run before the main loop: the splash shows each text at once.
    paintNow();
}

void UAboutDialog::paintNow() {
    // Marks the whole window as due for painting, so that the redraw after it covers everything.
    invalidate();
    redraw();
}

void UAboutDialog::showDialog() {
    center();
    if (splash) {
        open();
        paintNow();
        return;
    }
    run();
    // May destroy the dialog, so no member may be used after it.
    release();
}

bool UAboutDialog::onMouseDown(const UPoint& where) {
    if (splash) return UModalDialog::onMouseDown(where);
    endDialog(kOkTag);
    return true;
}

bool UAboutDialog::onKeyDown(const UKeyCode& key) {
    // Only unmodified keys close the box; Shift+Return, for instance, goes to the base class.
    if (!splash && key.modifiers == 0 &&
        (key.virtualKey == UKeyCode::kReturn || key.virtualKey == UKeyCode::kEnter ||
         key.virtualKey == UKeyCode::kEscape)) {
        endDialog(kOkTag);
        return true;
    }
    return UModalDialog::onKeyDown(key);
}

bool UAboutDialog::drawFrame(const URect&) {
    UDrawPort port(this);
    const URect all(FRect(0, 0, getClientWidth(), getClientHeight()));
    if (picture && picture->getWidth() > 0) {
        // Maps the whole picture onto the whole client area, whatever part needs updating.
        port.drawBitmap(picture, URect(FRect(0, 0, picture->getWidth(), picture->getHeight())), all, 0);
        return true;
    }
    if (UScheme* scheme = getScheme()) port.setBrush(*scheme->getBrush(UScheme::kDialogBack));
    port.fillRect(all);
    return true;
}
