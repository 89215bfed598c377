// The project filter registry: empty until filters are added, imports run by exact name in
// registry order, and shutdown leaves it empty.
#include "sequencer/audio/projectfilterregistry.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnpath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A filter that records each import in a log shared with the test and answers with a fixed result.
// It also reports its own deletion.
class CountingFilter : public IProjectFilter {
public:
    CountingFilter(const char16* name, std::vector<std::u16string>& log, bool result, bool* deleted)
        : name(name), type(u"Other Project", nullptr, u"oprj"), log(log), result(result), deleted(deleted) {}
    // The flag lies outside the object, so the test can read it after the filter is gone.
    ~CountingFilter() override { *deleted = true; }
    const String& getName() const override { return name; }
    const FFileType* getFileType() const override { return &type; }
    // Logs before it answers, so an import that returns false is still seen to have run. The paths
    // are not used, which lets the test pass null.
    bool runImport(const FNPath*, const FNPath*) override {
        log.push_back(std::u16string(name.text16()));
        return result;
    }
    String name;
    FFileType type;
    std::vector<std::u16string>& log;
    bool result;
    bool* deleted;
};

} // namespace

TEST(ProjectFilterRegistryTest, startsEmptyAndImportsByExactName) {
    ProjectFilterRegistry registry;
    EXPECT_EQ(registry.countImportFilters(), 0);
    EXPECT_EQ(registry.countExportFilters(), 0);
    EXPECT_FALSE(registry.runImport(u"Anything", nullptr, nullptr));
    EXPECT_FALSE(registry.addImportFilter(nullptr));

    std::vector<std::u16string> log;
    bool firstGone = false, secondGone = false;
    // The registry takes over the filters: the test does not delete them, and shutdown does.
    registry.addImportFilter(new CountingFilter(u"First", log, true, &firstGone));
    registry.addImportFilter(new CountingFilter(u"Second", log, false, &secondGone));
    ASSERT_EQ(registry.getImportFileTypes().size(), 2u);
    EXPECT_EQ(registry.getImportFilter(1)->getName(), ConstString(u"Second"));
    // Two filters have the indexes 0 and 1, so 2 is just past the end.
    EXPECT_EQ(registry.getImportFilter(2), nullptr);

    struct Case {
        const char16* name;
        bool result;
    };
    const Case cases[] = {{u"First", true}, {u"Second", false}, {u"first", false}, {nullptr, false}};
    for (const Case& c : cases) EXPECT_EQ(registry.runImport(c.name, nullptr, nullptr), c.result);
    // Three of the calls return false, and the log tells them apart: "Second" ran and failed,
    // while "first" and the null name found no filter and ran nothing.
    EXPECT_EQ(log, (std::vector<std::u16string>{u"First", u"Second"}));

    registry.setLive(true);
    EXPECT_TRUE(registry.isLive());
    registry.shutdown();
    EXPECT_TRUE(firstGone && secondGone);
    EXPECT_EQ(registry.countImportFilters(), 0);
}
