#include "sequencer/ui/skin/uidescription.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/graphics/ubitmap.h"
#include "sequencer/ui/graphics/ucursor.h"
#include "sequencer/win/plat/eventloop.h"
#include "tests/support/bytes.h"
#include "tests/support/cursorfiles.h"

#include <gtest/gtest.h>

TEST(UIDescriptionCursors, resourcesThatGiveNoCursorAreLeftOutAndTheirObjectsLetGo) {
    plat::open(nullptr); // headless: no resource becomes a cursor
    UCursor::releaseCursors();
    auto* file = new FMemoryStream;
    fillStream(*file, cursorFileBytes({CursorFileImage{}}));
    file->setFileType(UCursor::cursorFileType());
    auto* bitmap = new UBitmap(UPoint(4, 4), 0);
    auto* description = new UIDescription;
    description->addCursor("arrow", file, bitmap, UPoint(1, 1));
    description->addCursor(nullptr, file, nullptr, UPoint(0, 0));
    EXPECT_EQ(file->getRefCount(), 2);
    EXPECT_EQ(bitmap->getRefCount(), 2);
    EXPECT_EQ(description->registerCursors(), 0);
    EXPECT_EQ(description->findCursor("arrow"), nullptr);
    EXPECT_EQ(description->findCursor(nullptr), nullptr);
    EXPECT_EQ(UCursor::getNamedCursor("arrow"), nullptr);
    description->release();
    EXPECT_EQ(file->getRefCount(), 1);
    EXPECT_EQ(bitmap->getRefCount(), 1);
    file->release();
    bitmap->release();
    plat::close();
}
