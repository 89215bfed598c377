// The view of an extended tip: the built-in templates are read by the skin reader, the tip's
// controller offers the tip's parts and answers the templates' conditions, and the built view
// holds the parts the tip has.
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/ui/controls/utipexitem.h"
#include "sequencer/ui/controls/utipexviewcontroller.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/views/uview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Picks out views by exact name for findSubView. Only the pointer to the name is kept, so the
// string has to outlive the filter; the string literals passed in this file do.
class TipViewNamed : public FObjectFilter {
public:
    explicit TipViewNamed(const char8* name) : name(name) {}
    bool matches(FObject* object) override {
        // The cast is unchecked, so the filter may only be used in searches that offer it UView
        // objects.
        return static_cast<UView*>(object)->getName() == ConstString(name);
    }

private:
    const char8* name;
};

// The caller takes charge of the new tip; showsThePartsTheTipHas adopts it in a SharedPtr. A part
// the tip lacks is passed as an empty text, not as null.
UTipExItem* makeTip(const char16* title, const char16* brief, const char16* link) {
    auto* tip = new UTipExItem(u"Tips/Any");
    tip->title.assign(title);
    tip->brief.assign(brief);
    tip->link.assign(link);
    return tip;
}

} // namespace

TEST(TipView, theBuiltInDescriptionGivesItsThreeTemplates) {
    auto wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    // setCurrent hands back the wizard that was current, which is put back below so that later
    // tests don't find this one.
    UIWizard* previous = UIWizard::setCurrent(wizard.get());
    wizard->addDescription(UTipExViewController::getBuiltInDescription());
    UIWizard::setCurrent(previous);
    ASSERT_NE(wizard->getDescription(), nullptr);
    for (const char8* name :
         {"TipExTitleAndExpansion", "TipExExtendedView", UTipExViewController::kTemplateName})
        EXPECT_NE(wizard->getDescription()->findTemplate(name), nullptr) << name;
}

TEST(TipView, showsThePartsTheTipHas) {
    auto* scheme = new UScheme;
    scheme->initColors();
    scheme->initFonts();
    UScheme::setDefaultScheme(scheme);
    auto wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    UIWizard* previous = UIWizard::setCurrent(wizard.get());
    wizard->addDescription(UTipExViewController::getBuiltInDescription());

    struct Case {
        const char16* title;
        const char16* brief;
        const char16* link;
        // The exact set of flags expected, from which the expected answers to the conditions are
        // worked out as well.
        int32 flags;
        // The parts the built view shows, by name (the text views "title" and "brief" go by
        // their text; the title's expansion box and extension come with the expansion box
        // control; the title line alone shows without it).
        std::vector<const char8*> shown;
    };
    using F = UTipExViewController;
    // A brief text with a link gets no expansion box, but a title with both does. In that last row
    // only the title is looked for.
    const Case cases[] = {
        {u"Title", u"", u"", F::kHasTitle, {"Title"}},
        {u"", u"Brief", u"", F::kHasBrief, {"Brief"}},
        {u"", u"Brief", u"page.html", F::kHasBrief | F::kHasLink, {"Brief", "link"}},
        {u"", u"", u"page.html", F::kHasLink, {"link"}},
        {u"Title",
         u"Brief",
         u"page.html",
         F::kHasTitle | F::kHasBrief | F::kHasLink | F::kHasExpansionBox,
         {"Title"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(String(c.title).text8()) + "|" + String(c.brief).text8() + "|" +
                     String(c.link).text8());
        auto tip = SharedPtr<UTipExItem>::adopt(makeTip(c.title, c.brief, c.link));
        auto controller =
            SharedPtr<UTipExViewController>::adopt(new UTipExViewController(nullptr, tip.get()));
        EXPECT_EQ(controller->getFlags(), c.flags);
        // The comparison with 0 turns the masked bit into a plain true or false. In the row with a
        // brief text and a link, hasTitle gives false and hasBrief and hasLink give true.
        EXPECT_EQ(controller->checkCondition("hasTitle"), (c.flags & F::kHasTitle) != 0);
        EXPECT_EQ(controller->checkCondition("hasBrief"), (c.flags & F::kHasBrief) != 0);
        EXPECT_EQ(controller->checkCondition("hasLink"), (c.flags & F::kHasLink) != 0);
        // The condition answers to exactly this spelling. The next check pins down that the other
        // spelling gives false, even in the last row where the flag is set, so a template has to
        // use this one.
        EXPECT_EQ(controller->checkCondition("hasExansionBox"), (c.flags & F::kHasExpansionBox) != 0);
        EXPECT_FALSE(controller->checkCondition("hasExpansionBox"));

        UView* built = wizard->createView(F::kTemplateName, nullptr, controller->getController());
        ASSERT_NE(built, nullptr);
        for (const char8* part : c.shown) {
            TipViewNamed named(part);
            UView* found = built->findSubView(named, true);
            EXPECT_NE(found, nullptr) << part;
        }
        // Equality, not a mask: the last row also has a title, but its other flags keep it out of
        // this check.
        if (c.flags == F::kHasTitle) {
            TipViewNamed link("link");
            EXPECT_EQ(built->findSubView(link, true), nullptr) << "a title alone has no \"More...\"";
        }
        built->release();
    }
    // The previous wizard and a null default scheme are put in place before the test gives up its
    // scheme, so the default never names a released one.
    UIWizard::setCurrent(previous);
    UScheme::setDefaultScheme(nullptr);
    scheme->release();
}
