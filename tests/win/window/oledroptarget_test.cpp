// The drop target without an X server: its answers without a drag pack, the key-state mapping,
// and a drag of the process's own data, which carries its source, through a target without a
// window.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/window/dragdrop/memorydatasource.h"
#include "sequencer/ui/window/dragdrop/udragpack.h"
#include "sequencer/win/window/foreigndataobject.h"
#include "sequencer/win/window/oledroptarget.h"
#include "sequencer/win/window/qeltdataobject.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(OleDropTarget, withoutADragPackItAnswersAsOleDoes) {
    ASSERT_EQ(UDragPack::getCurrent(), nullptr);
    auto* target = new OleDropTarget(nullptr);
    uint32 effect = 77;
    // Nothing to hand on: no pack is made.
    EXPECT_EQ(target->DragEnter(nullptr, ole::MK_LBUTTON, {5, 5}, &effect), ole::S_FALSE);
    EXPECT_EQ(UDragPack::getCurrent(), nullptr);
    EXPECT_EQ(target->DragOver(ole::MK_LBUTTON, {6, 6}, &effect), ole::E_UNEXPECTED);
    EXPECT_EQ(target->DragLeave(), ole::E_UNEXPECTED);
    EXPECT_EQ(target->Drop(nullptr, 0, {6, 6}, &effect), ole::S_OK);
    EXPECT_EQ(effect, 77u); // untouched
    // What the seam hears of such a drop is that nothing was dropped: an effect left untouched
    // would tell the source that the effects it allowed were done.
    struct NoData final : plat::DropOffer {
        const std::vector<std::string>& targets() const override { return none; }
        bool getData(const std::string&, std::vector<uint8>&, uint32) const override { return false; }
        std::vector<std::string> none;
    } offer;
    EXPECT_EQ(target->drop(1, offer, 0, {6, 6}, plat::DROPEFFECT_COPY | plat::DROPEFFECT_MOVE),
              plat::DROPEFFECT_NONE);
    target->release();
}

TEST(OleDropTarget, keyStateBitsBecomeTheFrameworksButtonsAndModifiers) {
    struct Case {
        uint32 keys;
        int32 buttons;
        int32 modifiers;
    };
    const Case cases[] = {
        {0, 0, 0},
        {ole::MK_SHIFT, 0, 1},
        {ole::MK_ALT, 0, 2},
        {ole::MK_CONTROL, 0, 4},
        {ole::MK_LBUTTON, 1, 0},
        {ole::MK_MBUTTON, 2, 0},
        {ole::MK_RBUTTON, 4, 0},
        {ole::MK_LBUTTON | ole::MK_CONTROL | ole::MK_SHIFT, 1, 5},
        {0x3F, 7, 7},
    };
    for (const Case& c : cases) {
        int32 buttons = -1, modifiers = -1;
        OleDropTarget::mapKeyState(c.keys, buttons, modifiers);
        EXPECT_EQ(buttons, c.buttons) << c.keys;
        EXPECT_EQ(modifiers, c.modifiers) << c.keys;
    }
}

// A drag offer of the process itself, as the seam's drag source hands it to our windows.
class LocalOffer final : public plat::DropOffer {
public:
    explicit LocalOffer(FUnknown* object) : object(object) {}
    const std::vector<std::string>& targets() const override { return list; }
    bool getData(const std::string&, std::vector<uint8>&, uint32) const override { return false; }
    FUnknown* localObject() const override { return object; }
    std::vector<std::string> list{"UTF8_STRING"};
    FUnknown* object;
};

// Another client's offer of text.
class TextOffer final : public plat::DropOffer {
public:
    const std::vector<std::string>& targets() const override { return list; }
    bool getData(const std::string& target, std::vector<uint8>& out, uint32) const override {
        reads++;
        if (target != "UTF8_STRING") return false;
        out.assign({'h', 'i'});
        return true;
    }
    std::vector<std::string> list{"UTF8_STRING"};
    mutable int reads = 0;
};

TEST(OleDropTarget, ourOwnDataReachesThePackAsItsSourceAndOutsideDataThroughAReader) {
    IMutableDataSource* source = MemoryDataSource::create();
    source->setText(String("ours"));
    auto* data = new QeltDataObject(source);
    auto* target = new OleDropTarget(nullptr);
    LocalOffer offer(static_cast<ole::IDataObject*>(data));
    const uint32 all = plat::DROPEFFECT_COPY | plat::DROPEFFECT_MOVE;
    // No window, so no view takes it: nothing would be dropped.
    EXPECT_EQ(target->dragEnter(1, offer, ole::MK_LBUTTON, {5, 5}, all), plat::DROPEFFECT_NONE);
    UDragPack* pack = UDragPack::getCurrent();
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->getData(), static_cast<IDataSource*>(source));
    EXPECT_EQ(target->getFeedbackWindow(), 0u); // no drag image
    EXPECT_EQ(target->dragOver(1, ole::MK_LBUTTON | ole::MK_CONTROL, {6, 6}, all), plat::DROPEFFECT_NONE);
    target->dragLeave(1);
    EXPECT_EQ(UDragPack::getCurrent(), nullptr);

    TextOffer text;
    EXPECT_EQ(target->dragEnter(1, text, ole::MK_LBUTTON, {5, 5}, all), plat::DROPEFFECT_NONE);
    pack = UDragPack::getCurrent();
    ASSERT_NE(pack, nullptr);
    EXPECT_TRUE(pack->isExternal());
    EXPECT_EQ(target->getFeedbackWindow(), 0u); // another client's drag shows no image of ours
    IDataSource* read = pack->getData();
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read, static_cast<IDataSource*>(source));
    EXPECT_TRUE(read->hasText());
    EXPECT_TRUE(read->hasObjects()); // text counts as an object
    String got;
    ASSERT_TRUE(read->getText(got));
    EXPECT_EQ(got, String("hi"));
    EXPECT_EQ(target->drop(1, text, 0, {6, 6}, all), plat::DROPEFFECT_NONE);
    EXPECT_EQ(UDragPack::getCurrent(), nullptr);
    target->release();
    data->release();
    source->release();
}

// A global drag observer that raises from the calls it is told to: it stands for a view or an
// observer that fails while a drag of another program is over us. Not counted.
class RaisingObserver final : public IDragObserver {
public:
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    int32 dragStarted(UDragPack*) override {
        if (onStart) throw std::runtime_error("start");
        return 0;
    }
    int32 dragFinished(UDragPack*) override {
        if (onFinish) throw std::runtime_error("finish");
        return 0;
    }
    int32 dragPackChanged(UDragPack*) override { return 0; }
    bool onStart = false;
    bool onFinish = false;
};

TEST(OleDropTarget, whatTheDragRaisesStaysInTheTargetAndADropThatRaisedDroppedNothing) {
    RaisingObserver observer;
    UDragPack::addObserver(&observer);
    IMutableDataSource* source = MemoryDataSource::create();
    source->setText(String("ours"));
    auto* data = new QeltDataObject(source);
    auto* target = new OleDropTarget(nullptr);
    uint32 effect = 77;
    observer.onStart = true;
    EXPECT_EQ(target->DragEnter(data, ole::MK_LBUTTON, {5, 5}, &effect), ole::S_FALSE);
    observer.onStart = false;
    observer.onFinish = true;
    EXPECT_EQ(target->DragLeave(), ole::S_OK);
    effect = ole::DROPEFFECT_COPY | ole::DROPEFFECT_MOVE;
    EXPECT_EQ(target->Drop(data, 0, {6, 6}, &effect), ole::S_OK);
    EXPECT_EQ(effect, ole::DROPEFFECT_NONE);
    UDragPack::removeObserver(&observer);
    // The pack whose leave was cut short goes now.
    while (UDragPack* pack = UDragPack::getCurrent()) pack->dragLeave(UPoint());
    target->release();
    data->release();
    source->release();
}

} // namespace
