// The start-up view's recent-projects list follows the application's recent list even when the
// list is full: a new project replacing the oldest, or an older one reopened and moved to the
// front, keeps the count the same, and the list must still show the new order.
#include "sequencer/app/live/ppathlistdef.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/window/application/grecentdocumentpaths.h"
#include "tests/app/psequencerapplicationtesting.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class PathListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(settings.temp.ok());
        application = new RecordingApplication;
    }
    void TearDown() override {
        if (FMessenger* messenger = FMessenger::instance())
            messenger->cancelMessages(static_cast<CmObject*>(application));
        application->release();
    }
    void addRecent(const std::string& name) {
        const FNPath path = settings.temp.path(name);
        application->addRecentDocument(&path);
    }
    // The entries' names after "New Project...".
    static std::vector<std::string> names(const PPathListDef& list) {
        std::vector<std::string> out;
        for (int32 row = list.getSpecialCount(); row < list.countEntries(); ++row)
            out.push_back(utf8(list.getEntry(row)->getName()));
        return out;
    }

    PrivateSettingsFolders settings;
    RecordingApplication* application = nullptr;
};

TEST_F(PathListTest, aFullRecentListShowsEveryChangeAfterARefresh) {
    struct Case {
        const char* name;
        std::string added;
        std::string first;
        std::string gone;
    };
    // Ten projects "p0".."p9" are listed, "p9" first; each case starts from that list.
    const Case cases[] = {
        {"an eleventh project drops the oldest", "p10.rlpr", "p10.rlpr", "p0.rlpr"},
        {"an older project reopened moves to the front", "p3.rlpr", "p3.rlpr", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GApplication::getRecentDocuments()->removeAll();
        for (int32 i = 0; i < PPathListDef::kMaxShownPaths; ++i) addRecent("p" + std::to_string(i) + ".rlpr");
        PPathListDef list(application, nullptr);
        ASSERT_EQ(names(list).size(), size_t(PPathListDef::kMaxShownPaths));
        ASSERT_EQ(names(list).front(), "p9.rlpr");

        addRecent(c.added);
        list.refresh();
        const std::vector<std::string> shown = names(list);
        ASSERT_EQ(shown.size(), size_t(PPathListDef::kMaxShownPaths)) << "the count stayed";
        EXPECT_EQ(shown.front(), c.first);
        if (!c.gone.empty()) {
            EXPECT_EQ(std::find(shown.begin(), shown.end(), c.gone), shown.end())
                << c.gone << " is still offered";
        }
        EXPECT_EQ(utf8(list.getDisplayText(0)), "New Project...");
    }
}

TEST_F(PathListTest, aRefreshWithoutChangeKeepsTheEntries) {
    addRecent("a.rlpr");
    PPathListDef list(application, nullptr);
    FPath* before = list.getEntry(1);
    list.refresh();
    EXPECT_EQ(list.getEntry(1), before) << "nothing changed, nothing refilled";
}

} // namespace
