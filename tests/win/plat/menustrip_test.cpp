// The menu strip's titles lie side by side from the strip's left end, each as high as the strip
// and as wide as its text with a margin on both sides.
#include "sequencer/win/plat/menustrip.h"

#include <gtest/gtest.h>

#include <vector>

TEST(MenuStrip, titlesLieSideBySideAsWideAsTheirText) {
    std::vector<plat::MenuStripTitle> titles(3);
    titles[0].text = u"File";
    titles[0].mnemonicAt = 0;
    titles[1].text = u"Edit";
    titles[2].text = u"Preferences and more";
    const std::vector<plat::Rect> rects = plat::layoutMenuStrip(titles, plat::kMenuStripHeight);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0].left, 0);
    for (size_t i = 0; i < rects.size(); ++i) {
        EXPECT_EQ(rects[i].top, 0) << i;
        EXPECT_EQ(rects[i].height(), plat::kMenuStripHeight) << i;
        EXPECT_GT(rects[i].width(), 16) << "the margins at least " << i;
        if (i > 0) {
            EXPECT_EQ(rects[i].left, rects[i - 1].right) << i;
        }
    }
    EXPECT_GT(rects[2].width(), rects[1].width()) << "a longer title is wider";
    EXPECT_TRUE(plat::layoutMenuStrip({}, plat::kMenuStripHeight).empty());
}
