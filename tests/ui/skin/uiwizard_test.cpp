// The skin manager's own state: condition names and expressions, controller conditions, the
// variable stack with substitution, the global, current and private skin managers, and the
// message that reloads.
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "tests/support/ui/skincontroller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The returned pointer takes over the reference that new made, so the skin manager goes when the
// last such pointer does.
SharedPtr<UIWizard> privateWizard() {
    return SharedPtr<UIWizard>::adopt(new UIWizard);
}

} // namespace

TEST(UIWizardConditions, namesAreStoredOnceExactlyAndWindowsIsBuiltIn) {
    auto wizard = privateWizard();
    EXPECT_TRUE(wizard->isConditionDefined("WINDOWS"));
    wizard->addCondition("WINDOWS");
    wizard->removeCondition("WINDOWS");
    EXPECT_TRUE(wizard->isConditionDefined("WINDOWS")) << "never stored, never removed";

    wizard->addCondition("notepad");
    // Were the name kept twice, the single removal below would leave one copy and the name would
    // still be defined.
    wizard->addCondition("notepad");
    EXPECT_TRUE(wizard->isConditionDefined("notepad"));
    EXPECT_FALSE(wizard->isConditionDefined("Notepad")) << "letter case counts";
    EXPECT_FALSE(wizard->isConditionDefined("windows"));
    wizard->removeCondition("notepad");
    EXPECT_FALSE(wizard->isConditionDefined("notepad")) << "added twice, stored once";
    // Removing a name that is not stored has to do no harm, and null counts as not defined.
    wizard->removeCondition("notepad");
    EXPECT_FALSE(wizard->isConditionDefined(nullptr));
}

// The cases fit a reader with one running result. With only a defined, "a OR b AND c" goes true,
// true, false, where precedence would give true. With only b, "a AND OR b" reads as false OR true,
// since OR has taken the place of AND. A trailing operator leaves the result as it stood.
TEST(UIWizardConditions, expressionsReadLeftToRightWithoutPrecedence) {
    struct Case {
        const char8* expression;
        std::vector<const char8*> defined;
        bool holds;
    };
    // In "a and" the lower-case word is an undefined name that replaces the true of a, hence
    // false. Tabs and line breaks part words just as spaces do, and a blank expression is false
    // although a is defined.
    const Case cases[] = {
        {"a", {"a"}, true},
        {"a", {}, false},
        {"", {"a"}, false},
        {"  \t ", {"a"}, false},
        // Without an operator the second name replaces the first.
        {"a b", {"a"}, false},
        {"a b", {"b"}, true},
        {"NOT a", {"a"}, false},
        {"NOT NOT a", {"a"}, true},
        {"NOT a AND b", {"b"}, true},
        {"a AND", {"a"}, true},
        {"a OR", {}, false},
        {"a AND b", {"a"}, false},
        {"a AND b", {"a", "b"}, true},
        {"a OR b", {"b"}, true},
        {"a XOR b", {"a"}, true},
        {"a XOR b", {"a", "b"}, false},
        {"a XOR b", {}, false},
        // (a OR b) AND c, not a OR (b AND c).
        {"a OR b AND c", {"a"}, false},
        // A later operator replaces a pending one.
        {"a AND OR b", {"b"}, true},
        // Keywords are case-sensitive whole words; anything else is a name.
        {"a and", {"a"}, false},
        {"a ANDb", {"a", "ANDb"}, true},
        {"WINDOWS", {}, true},
        {"NOT WINDOWS", {}, false},
        {"x\n\tAND\r\nWINDOWS", {"x"}, true},
    };
    for (const Case& c : cases) {
        // A fresh skin manager for each case keeps one case's names from holding in the next.
        auto wizard = privateWizard();
        for (const char8* name : c.defined) wizard->addCondition(name);
        EXPECT_EQ(wizard->evaluateCondition(c.expression, nullptr), c.holds) << '"' << c.expression << '"';
    }
}

// Conditions sit at three depths: hasProject at the root, visible on mixer and stereo on
// mixer/strip. A name is looked up where its path ends, so visible fails at the root and
// mixer/strip/visible fails although mixer has it.
TEST(UIWizardConditions, aControllerIsAskedFirstAndChildControllersFollowSlashPaths) {
    auto controller = SharedPtr<SkinTestController>::adopt(new SkinTestController);
    controller->defineCondition("hasProject");
    SkinTestController* mixer = controller->addChild("mixer");
    mixer->addChild("strip")->defineCondition("stereo");
    mixer->defineCondition("visible");
    struct Case {
        const char8* expression;
        const char8* defined; // a condition name of the skin manager, or null
        bool holds;
    };
    const Case cases[] = {
        {"hasProject", nullptr, true},
        {"visible", nullptr, false},
        {"mixer/visible", nullptr, true},
        {"mixer/strip/stereo", nullptr, true},
        {"mixer/strip/visible", nullptr, false},
        {"NOT mixer/visible", nullptr, false},
        // A path that does not resolve is true only as a condition name of the skin manager.
        {"mixer/gone/stereo", nullptr, false},
        {"mixer/gone/stereo", "mixer/gone/stereo", true},
        {"skinOnly", "skinOnly", true},
        {"hasProject AND mixer/strip/stereo", nullptr, true},
    };
    for (const Case& c : cases) {
        auto wizard = privateWizard();
        if (c.defined) wizard->addCondition(c.defined);
        EXPECT_EQ(wizard->evaluateCondition(c.expression, controller->getController()), c.holds)
            << c.expression;
    }
    auto wizard = privateWizard();
    // This spelling goes straight to checkControllerCondition, because evaluateCondition would
    // part it at the spaces into separate names.
    EXPECT_TRUE(wizard->checkControllerCondition(" mixer / strip /stereo ", controller->getController()))
        << "pieces are trimmed";
    EXPECT_FALSE(wizard->checkControllerCondition("hasProject", nullptr));
}

TEST(UIWizardConditions, namesHaveTheirVariablesSubstitutedFirst) {
    auto wizard = privateWizard();
    wizard->addCondition("channel2");
    wizard->pushVariable(new UIWizardVariable("$i", 2));
    // $i stands for 2, so the name looked up is channel2.
    EXPECT_TRUE(wizard->evaluateCondition("channel$i", nullptr));
    // The variable is changed in place on the stack, so the same expression now asks for channel3.
    wizard->topVariable()->setInt(3);
    EXPECT_FALSE(wizard->evaluateCondition("channel$i", nullptr));
    EXPECT_TRUE(wizard->evaluateCondition("channel$i OR channel2", nullptr))
        << "each name is substituted afresh";
    wizard->popVariable();
}

TEST(UIWizardVariables, substitutionReplacesEveryOccurrenceOnceMostRecentVariableFirst) {
    struct Variable {
        const char8* name;
        const char8* text; // null: the number
        int32 number;
    };
    struct Case {
        const char8* label;
        std::vector<Variable> pushed; // bottom first
        const char8* text;
        const char8* result;
    };
    // Replacement is plain text matching: $v is found inside $vb, and an inserted value is not
    // read again by the same variable, so x$v stays. In "top first", $b becomes $a by the top
    // variable and then 1 by the one below. In the case after it, $b has had its turn before $a
    // inserts it, and so it stays.
    const Case cases[] = {
        {"a number as digits", {{"$i", nullptr, 12}}, "row$i", "row12"},
        {"every occurrence", {{"$i", nullptr, 3}}, "$i-$i.$i", "3-3.3"},
        {"a text as it stands", {{"@name", "Kick", 0}}, "track.@name", "track.Kick"},
        {"a value holding its own name", {{"$v", "x$v", 0}}, "$v/$v", "x$v/x$v"},
        {"an empty value", {{"$v", "", 0}}, "a$vb", "ab"},
        // The top variable goes first, so the value it inserts is not read by it again, but the
        // older one below it does read it.
        {"top first", {{"$a", "1", 0}, {"$b", "$a", 0}}, "$b", "1"},
        {"older values are not read by the newer", {{"$a", "$b", 0}, {"$b", "2", 0}}, "$a", "$b"},
        {"no occurrence", {{"$i", nullptr, 1}}, "plain", "plain"},
        {"case counts", {{"$I", nullptr, 1}}, "$i", "$i"},
    };
    for (const Case& c : cases) {
        auto wizard = privateWizard();
        // The last one pushed ends on top and is therefore the first to be substituted.
        for (const Variable& v : c.pushed)
            wizard->pushVariable(v.text ? new UIWizardVariable(v.name, v.text)
                                        : new UIWizardVariable(v.name, v.number));
        EXPECT_STREQ(wizard->substituteVariables(c.text, false), c.result) << c.label;
        while (wizard->countVariables() > 0) wizard->popVariable();
    }
}

TEST(UIWizardVariables, anEmptyStackAnswersTheTextItself) {
    auto wizard = privateWizard();
    const char8* text = "$i";
    // EXPECT_EQ on two character pointers compares addresses, so the caller gets its own pointer
    // back and not an equal copy.
    EXPECT_EQ(wizard->substituteVariables(text, true), text);
    wizard->pushVariable(new UIWizardVariable("$i", 1));
    EXPECT_NE(wizard->substituteVariables(text, true), text);
    wizard->popVariable();
    wizard->popVariable(); // nothing left: no effect
    EXPECT_EQ(wizard->countVariables(), 0);
    EXPECT_EQ(wizard->topVariable(), nullptr);
    EXPECT_EQ(wizard->substituteVariables(text, false), text);
}

// Tests elsewhere install global skin managers of their own; this one leaves none behind.
class UIWizardManagers : public ::testing::Test {
protected:
    // The tests need instance() to make a new skin manager and current() to start out null,
    // whatever ran earlier in the process.
    void SetUp() override {
        UIWizard::destroyInstance();
        UIWizard::setCurrent(nullptr);
    }
    void TearDown() override {
        UIWizard::setCurrent(nullptr);
        UIWizard::destroyInstance();
    }
};

TEST_F(UIWizardManagers, theFirstSkinManagerMadeIsCurrentAndPrivateOnesAreNot) {
    UIWizard* global = UIWizard::instance();
    EXPECT_EQ(UIWizard::instance(), global) << "made once";
    EXPECT_EQ(UIWizard::current(), global);
    {
        auto alertSkin = privateWizard();
        EXPECT_EQ(UIWizard::current(), global) << "a private skin manager made later is not current";
        // setCurrent answers the one it replaces, which lets a caller put it back as is done
        // below.
        UIWizard* before = UIWizard::setCurrent(alertSkin.get());
        EXPECT_EQ(before, global);
        EXPECT_EQ(UIWizard::current(), alertSkin.get());
        UIWizard::setCurrent(before);
        EXPECT_EQ(UIWizard::current(), global);
        // It is made current once more so that the end of the scope destroys it while it is in
        // use.
        UIWizard::setCurrent(alertSkin.get());
    }
    EXPECT_EQ(UIWizard::current(), global) << "one that goes stops being current; the global one answers";
}

TEST_F(UIWizardManagers, aPrivateSkinManagerMadeWhileNoneIsCurrentBecomesCurrent) {
    {
        auto first = privateWizard();
        EXPECT_EQ(UIWizard::current(), first.get());
        // second is declared later and so goes before first, which is still current when its own
        // turn comes. No global skin manager exists to answer afterwards.
        auto second = privateWizard();
        EXPECT_EQ(UIWizard::current(), first.get());
    }
    EXPECT_EQ(UIWizard::current(), nullptr) << "never makes one";
}

TEST_F(UIWizardManagers, anInstalledSkinManagerKeepsTheConditionsAndBecomesCurrent) {
    UIWizard::instance()->addCondition("notepad");
    // Made while the global one is current, the replacement does not become current by itself;
    // setInstance does that. The test does not release it, as TearDown's destroyInstance ends the
    // global skin manager.
    auto* replacement = new UIWizard;
    UIWizard::setInstance(replacement);
    EXPECT_EQ(UIWizard::instance(), replacement);
    EXPECT_EQ(UIWizard::current(), replacement);
    EXPECT_TRUE(replacement->isConditionDefined("notepad"));
}

TEST(UIWizardMessages, reloadDescriptionIsHandledWhateverTheOutcome) {
    auto wizard = privateWizard();
    FMessage reload(UIWizard::kReloadDescription);
    FMessage other("reloadDescription");
    EXPECT_FALSE(wizard->reloadDescription()) << "nothing loaded from a source";
    // The answer 1 says the message was recognised, not that it worked: the same reload has just
    // answered false.
    EXPECT_EQ(wizard->handleMessage(&reload), 1);
    EXPECT_EQ(wizard->handleMessage(&other), 0) << "the name is exact";
    EXPECT_EQ(wizard->handleMessage(nullptr), 0);
}
