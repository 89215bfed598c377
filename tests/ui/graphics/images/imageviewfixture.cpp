/*
 * Gives each image view test a new wizard with an empty description, and helpers to fill it, flush
 * deferred changes and observe a draw. TearDown delivers what is still queued while the wizard
 * exists, then destroys it, and only then lets the base fixture go.
 */
#include "tests/ui/graphics/images/imageviewfixture.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/uoffscreen.h"
#include "sequencer/ui/skin/uibitmapelement.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/win/urect.h"
#include "tests/ui/graphics/piecerecorder.h"

#include <string>

void ImageViewTest::SetUp() {
    GdiPlusBitmapTest::SetUp();
    UIWizard::setInstance(new UIWizard);
    auto* description = new UIDescription;
    UIWizard::current()->setDescription(description);
    description->release();
}

void ImageViewTest::TearDown() {
    deliverChanges();
    UIWizard::destroyInstance();
    GdiPlusBitmapTest::TearDown();
}

UBitmap* ImageViewTest::addSkinBitmap(const char16* name, UBitmap* bitmap) {
    auto* element = new UIBitmapElement(name, u"fixture.png");
    element->setBitmap(bitmap);
    UIWizard::current()->getDescription()->getResources().addChild(element);
    // Callers chain release() on the answer to drop their creation reference, which relies on the
    // description handing back the very bitmap passed in.
    return UIWizard::current()->getDescription()->getBitmap(element, 1);
}

UBitmap* ImageViewTest::skinBitmap(const char8* name) {
    return UIWizard::current()->getDescription()->findBitmap(name, 1);
}

void ImageViewTest::deliverChanges() {
    if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->deliverDeferedChanges(nullptr);
}

std::vector<std::string> ImageViewTest::piecesOf(UView& view, const FRect& update, bool* drew) {
    auto* recorder = new PieceRecorder;
    view.setDrawDevice(recorder);
    const bool result = view.drawFrame(URect(update));
    view.setDrawDevice(nullptr);
    // The pieces are copied out before the release, which may destroy the recorder; the view has
    // let go of it by then.
    std::vector<std::string> pieces = recorder->pieces;
    recorder->release();
    if (drew) *drew = result;
    return pieces;
}

UBitmap* ImageViewTest::drawnInto(UView& view) {
    const FRect& frame = view.getFrameRect().rect;
    UBitmap* target = makeFilledBitmap(frame.getWidth(), frame.getHeight(), 0);
    {
        UOffscreen offscreen(target, &view);
        view.draw(URect(FRect(0, 0, frame.getWidth(), frame.getHeight())));
    }
    return target;
}

uint32 positionColour(int32 x, int32 y) {
    // positionColour(17, 3) is 0xFF110340. Both coordinates must stay below 256, or y spills into
    // the x byte.
    return 0xFF000040u | (uint32(x) << 16) | (uint32(y) << 8);
}
