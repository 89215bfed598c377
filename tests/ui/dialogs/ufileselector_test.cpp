// The UI's file selection runs the installed selector in the mode asked for, with its types,
// start path and first type, and answers the chosen path or null when cancelled or when no
// selector is installed.
#include "sequencer/ui/dialogs/ufileselector.h"

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

namespace {

class FileSelectorAnsweringSelector : public IFileSelector {
public:
    int32 run(const FileSelectorRequest& request, CmContainer& chosen, int16&) override {
        seen = request;
        ++runs;
        if (!answer) return 0;
        chosen.add(new FNPath(answer, FPath::kFile));
        return 1;
    }
    FileSelectorRequest seen;
    int runs = 0;
    const char16* answer = nullptr;
};

TEST(UFileSelector, runsTheSelectorInTheModeAsked) {
    CmLinkedList types;
    types.setOwnership(CmContainer::kOwning);
    types.add(new FFileType(u"PNG", nullptr, u"png"));
    types.add(new FFileType(u"JPEG", nullptr, u"jpg"));
    struct Case {
        int32 mode;
        const char16* answer;
        int32 requestMode;
    };
    const Case cases[] = {
        {UFileSelector::kOpenFile, u"\\tmp\\a.png", FileSelectorRequest::kOpenFile},
        {UFileSelector::kSaveFile, u"\\tmp\\b.jpg", FileSelectorRequest::kSaveFile},
        {UFileSelector::kOpenFile, nullptr, FileSelectorRequest::kOpenFile},
    };
    FileSelectorAnsweringSelector selector;
    FShellActions::setFileSelector(&selector);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        selector.answer = c.answer;
        FNPath* chosen = UFileSelector::selectFile(u"Pick", &types, c.mode, nullptr, 1);
        EXPECT_EQ(selector.seen.mode, c.requestMode);
        EXPECT_EQ(selector.seen.types, &types);
        EXPECT_EQ(selector.seen.initialType, 1);
        EXPECT_EQ(utf8(ConstString(selector.seen.title)), "Pick");
        if (!c.answer) {
            EXPECT_EQ(chosen, nullptr);
            continue;
        }
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(utf8(pathText(*chosen)), utf8(ConstString(c.answer)));
        chosen->release();
    }
    FShellActions::setFileSelector(nullptr);
    EXPECT_EQ(UFileSelector::selectFile(u"Pick", &types, UFileSelector::kOpenFile, nullptr), nullptr);
    EXPECT_EQ(selector.runs, 3);
}

} // namespace
