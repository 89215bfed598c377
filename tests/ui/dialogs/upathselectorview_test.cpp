// The folder path view: it shows its own copy of the folder, and its browse button takes a chosen
// folder and leaves the path alone when the selector is cancelled.
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/dialogs/upathselectorview.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/win/urect.h"
#include "tests/support/ui/scopeddefaultscheme.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The null check matters because an std::string must not be built from a null pointer.
std::string shownOf(const UPathSelectorView& view) {
    const String& text = view.getShownText();
    return text.text8() ? std::string(text.text8()) : std::string();
}

// The selector answers what the test chose (nothing: cancelled).
class AnsweringPathSelector : public UPathSelectorView {
public:
    using UPathSelectorView::UPathSelectorView;
    std::optional<std::u16string> answer;
    // Counts the calls, so that the test can tell that the cancelled round asked for a folder too.
    int32 asked = 0;

protected:
    // Replaces the real selector, so that no window has to be answered. A new path is handed to
    // the caller on each call, and null stands for a cancelled selector.
    FNPath* chooseFolder() override {
        ++asked;
        return answer ? new FNPath(answer->c_str(), FPath::kFolder) : nullptr;
    }
};

// Looks through the direct subviews and returns the first control value with the browse tag.
// Nested views are not searched, and a missing button gives null.
UValue* browseValueOf(UView& view) {
    for (int32 i = 0; i < view.countSubViews(); ++i)
        if (auto* control = dynamic_cast<UControl*>(view.getSubViewAt(i)))
            if (control->getValue() && control->getValue()->getTag() == UPathSelectorView::kBrowseTag)
                return control->getValue();
    return nullptr;
}

TEST(PathSelectorView, showsItsFolderAndTakesAChosenOne) {
    ScopedDefaultScheme scheme;
    const FNPath start(u"\\home\\user\\Takes", FPath::kFolder);
    auto* view = new AnsweringPathSelector(URect(FRect(0, 0, 400, 40)), UPathSelectorView::kTitleAbove,
                                           &start, u"Record Folder", u"Browse...");
    EXPECT_EQ(shownOf(*view), "/home/user/Takes") << "as the system names it";
    UValue* browse = browseValueOf(*view);
    ASSERT_NE(browse, nullptr);

    struct Case {
        const char* what;
        std::optional<std::u16string> answer;
        std::string shown;
    };
    // The order matters: the cancelled round expects the starting folder, which the second round
    // replaces.
    const Case cases[] = {
        {"cancelled: the folder stays", std::nullopt, "/home/user/Takes"},
        {"a chosen folder is taken", u"\\mnt\\disk\\Show", "/mnt/disk/Show"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->answer = c.answer;
        // Setting the value to 1 takes the place of a click. The selector is asked within this
        // call, so the results can be checked straight after it.
        browse->setValueWith(1, true);
        EXPECT_EQ(browse->getValue(), 0) << "the button is released again";
        EXPECT_EQ(shownOf(*view), c.shown);
        FNPath now;
        ASSERT_TRUE(view->getPath(now));
        String text;
        now.getFullPath(text);
        // The stored path keeps its backslashes, while the shown text has slashes; both must
        // change together or not at all.
        EXPECT_EQ(std::string(text.text8()), c.answer ? "\\mnt\\disk\\Show" : "\\home\\user\\Takes");
    }
    EXPECT_EQ(view->asked, 2);
    // A null path leaves the view without a folder: getPath then answers false and nothing is
    // shown.
    view->setPath(nullptr);
    FNPath none;
    EXPECT_FALSE(view->getPath(none));
    EXPECT_EQ(shownOf(*view), "");
    view->release();
}

} // namespace
