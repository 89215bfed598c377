// Tracks inside folders are activated and deactivated with the track list that holds the folder,
// as the project activates its top-level list on load and deactivates it on close: a nested
// track that stayed inactive would never couple with its mixer channel, and the live program
// would drop that channel from the project it saves.
#include "tests/support/model/folderproject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A plain track that remembers whether it was last activated or deactivated.
class NestedActivationProbe : public MTrackEvent {
public:
    NestedActivationProbe() {
        auto* node = new MListNode(u"Probe");
        setDataNode(node);
        node->release();
    }
    bool activate() override {
        active = true;
        return MTrackEvent::activate();
    }
    bool deactivate() override {
        active = false;
        return MTrackEvent::deactivate();
    }
    bool active = false;
};

struct NestedActivationCase {
    const char* name;
    int depth; // folders around the probe
};

class NestedTrackActivation : public ::testing::TestWithParam<NestedActivationCase> {};

TEST_P(NestedTrackActivation, aTrackInsideFoldersFollowsTheListThatHoldsThem) {
    foldertest::FolderProject project;
    MDataNode* parent = project.list;
    for (int level = 0; level < GetParam().depth; ++level)
        parent = project.folder((u"Folder " + std::u16string(1, char16_t(u'1' + level))).c_str(), parent)
                     ->getDataNode();
    auto* probe = new NestedActivationProbe;
    ASSERT_TRUE(parent->addEvent(probe));

    project.list->activate();
    EXPECT_TRUE(probe->active) << "the nested track was not activated";
    project.list->deactivate();
    EXPECT_FALSE(probe->active) << "the nested track was not deactivated";
}

INSTANTIATE_TEST_SUITE_P(Depths, NestedTrackActivation,
                         ::testing::Values(NestedActivationCase{"topLevel", 0},
                                           NestedActivationCase{"inAFolder", 1},
                                           NestedActivationCase{"inANestedFolder", 2}),
                         [](const ::testing::TestParamInfo<NestedActivationCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
