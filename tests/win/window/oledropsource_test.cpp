/*
 * Checks how a drag source decides from the escape flag and the key bits whether a drag goes on,
 * that a drag without data ends with 0, and that a registered format name keeps its number.
 */
#include "sequencer/win/window/oledropsource.h"

#include <gtest/gtest.h>

namespace {

struct ContinueCase {
    bool escape;
    uint32 keys;
    tresult answer;
};

TEST(OleDropSource, goesOnWhileAButtonIsHeldAndStopsAtEscapeOrRelease) {
    // Escape wins even while the left button is held. Modifiers do not matter: Control beside the
    // right button goes on, Shift alone drops.
    const ContinueCase cases[] = {
        {true, ole::MK_LBUTTON, ole::DRAGDROP_S_CANCEL},
        {false, ole::MK_LBUTTON, ole::S_OK},
        {false, ole::MK_RBUTTON | ole::MK_CONTROL, ole::S_OK},
        {false, ole::MK_MBUTTON, ole::DRAGDROP_S_DROP}, // the middle button does not hold a drag
        {false, ole::MK_SHIFT, ole::DRAGDROP_S_DROP},
        {false, 0, ole::DRAGDROP_S_DROP},
    };
    auto* source = new OleDropSource;
    for (const ContinueCase& c : cases) {
        EXPECT_EQ(source->QueryContinueDrag(c.escape, c.keys), c.answer) << c.escape << " " << c.keys;
    }
    EXPECT_EQ(source->GiveFeedback(ole::DROPEFFECT_COPY), ole::DRAGDROP_S_USEDEFAULTCURSORS);
    void* found = nullptr;
    ASSERT_EQ(source->queryInterface(ole::IDropSource::iid, &found), kResultOk);
    EXPECT_EQ(found, static_cast<ole::IDropSource*>(source));
    // Gives back the reference the query added, before the test drops its own.
    static_cast<ole::IDropSource*>(found)->release();
    source->release();
}

TEST(OleDropSource, dragWithoutDataAnswersNothing) {
    EXPECT_EQ(doDragDrop(nullptr, nullptr, nullptr, nullptr), 0);
}

TEST(OleTypes, registeredFormatsAreNumberedFromC000AndKeptByName) {
    const uint16 rich = ole::richTextFormat();
    EXPECT_GE(rich, ole::kFirstRegisteredFormat);
    EXPECT_EQ(ole::registerClipboardFormat("Rich Text Format"), rich);
    const uint16 other = ole::registerClipboardFormat("Some Other Format");
    EXPECT_NE(other, rich);
    EXPECT_EQ(ole::registerClipboardFormat("Some Other Format"), other);
    // An empty name is not registered: 0 lies below the range checked above.
    EXPECT_EQ(ole::registerClipboardFormat(""), 0);
}

} // namespace
