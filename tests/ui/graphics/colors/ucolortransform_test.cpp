// Colour transforms and the colour group handler: names, the skin's transform list and
// defaults, the settings (round trip, partial and out-of-range values, the version), the
// effective deltas of component keywords and the applier recolouring a small fixture skin's
// grouped colours and bitmaps.
#include "sequencer/ui/graphics/colors/ucolortransform.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/udelegatedbitmap.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/ucolorgrouphandler.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uibitmapelement.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uischemeelement.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/win/uapplication.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"
#include "tests/ui/graphics/gdiplusbitmapfixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Group keywords have their bits above the component keywords such as hue (0x1), so one value can
// carry a group and its components together.
constexpr int32 kTransformChassis = 0x10000;
constexpr int32 kDisplay = 0x20000;

// Gives each test an empty skin description and settings without stored deltas. The wizard, the
// handler and the settings outlive a test, so what a test puts into them has to be taken out
// again.
class ColorTransforms : public GdiPlusBitmapTest {
protected:
    // The base fixture is set up first. The wizard gets the description before the test body runs,
    // because transforms and applier look up their skin there.
    void SetUp() override {
        GdiPlusBitmapTest::SetUp();
        description = new UIDescription;
        UIWizard::instance()->setDescription(description);
        clearSettings();
    }
    // Undoes the set-up backwards. The handler goes first: left alive, it would make the next
    // startUp keep the old transforms. The wizard lets go of the description before the test's
    // reference is released.
    void TearDown() override {
        UColorGroupHandler::shutDown();
        clearSettings();
        UIWizard::instance()->setDescription(nullptr);
        description->release();
        GdiPlusBitmapTest::TearDown();
    }

    // Removes the nine delta keys these tests can leave behind. The bare "ColorTransform" is the
    // name of transforms without a single group keyword. A failed ASSERT leaves only this
    // function, not the test that called it.
    static void clearSettings() {
        FDefaults* settings = UColorGroupHandler::getSettings();
        ASSERT_NE(settings, nullptr);
        for (const char* name : {"ColorTransformChassis", "ColorTransformDisplay", "ColorTransform"})
            for (const char* suffix : {"(dH)", "(dS)", "(dL)"})
                settings->remove((std::string(name) + suffix).c_str());
    }

    // The entry is created in the description's own scheme, so findColor can reach it. An empty
    // group text leaves the colour outside all groups.
    void addColor(const char16* name, uint32 argb, const char16* groupText) {
        auto* entry =
            static_cast<UIColorElement*>(description->getScheme().createEntry(UIElement::kColor, name));
        entry->setColor(UColor(argb));
        entry->setGroup(UIDescription::parseGroup(groupText));
    }
    // A missing name is reported as a failure, and a default-constructed colour is returned so
    // that the test can go on.
    UColor colorOf(const char8* name) {
        UColor out;
        EXPECT_TRUE(description->findColor(name, out)) << name;
        return out;
    }
    // The element keeps its own reference.
    void addBitmap(const char16* name, UBitmap* bitmap, const char16* groupText) {
        auto* element = new UIBitmapElement(name, u"fixture.png");
        element->setGroup(UIDescription::parseGroup(groupText));
        element->setBitmap(bitmap);
        description->getResources().addChild(element);
    }
    // Builds the form in which a skin states its transform list and a transform's ranges and
    // defaults. Keys may repeat and keep their order.
    void addCollection(const char16* name,
                       const std::vector<std::pair<const char16*, const char16*>>& properties) {
        auto* collection = new UIPropertyCollectionElement(name);
        for (const auto& [key, value] : properties) collection->addChild(new UIPropertyElement(key, value));
        description->getResources().addChild(collection);
    }
    // Takes 64-bit values so that a test can store deltas which do not fit the int32 they are read
    // into. The keys must match the transform's name plus suffix exactly.
    void storeDeltas(const char* name, int64 h, int64 s, int64 l) {
        FDefaults* settings = UColorGroupHandler::getSettings();
        settings->setInt((std::string(name) + "(dH)").c_str(), h);
        settings->setInt((std::string(name) + "(dS)").c_str(), s);
        settings->setInt((std::string(name) + "(dL)").c_str(), l);
    }
    // Does what a skin load does. The handler may not exist yet, and the applier then changes
    // nothing.
    static void applyTransforms() {
        ColorTransformApplier(UIWizard::instance(), UColorGroupHandler::instance()).apply();
    }

    UIDescription* description = nullptr;
};

// Compares the ids as 16 bytes in memory, so a field written in another byte order fails even
// where the printed id looks the same.
TEST(ColorTransformIds, keepTheirBytesInMemoryOrder) {
    const uint8 handler[16] = {0xFD, 0xB5, 0x04, 0x7D, 0xC9, 0xE2, 0xFB, 0x43,
                               0x9C, 0xE9, 0x5C, 0x90, 0x38, 0x99, 0x4D, 0x1C};
    const uint8 transform[16] = {0xB6, 0xCA, 0x98, 0xAF, 0xAA, 0x6F, 0xCE, 0x47,
                                 0x86, 0xF8, 0x4A, 0x9D, 0x27, 0x98, 0x8C, 0x42};
    EXPECT_EQ(std::memcmp(&IColorGroupHandler::iid, handler, 16), 0);
    EXPECT_EQ(std::memcmp(&IColorTransform::iid, transform, 16), 0);
}

TEST(ColorTransformNames, followTheGroupKeyword) {
    // A keyword is added to the name only if the value is exactly one keyword. Two groups, or a
    // group with a component such as 0x4, fall back to the bare name, and their settings keys
    // follow that name.
    const struct {
        int32 group;
        const char* name;
    } cases[] = {{kTransformChassis, "ColorTransformChassis"},
                 {kDisplay, "ColorTransformDisplay"},
                 {0x1, "ColorTransformHue"},
                 {kTransformChassis | kDisplay, "ColorTransform"},
                 {kTransformChassis | 0x4, "ColorTransform"},
                 {0, "ColorTransform"}};
    for (const auto& c : cases) {
        // Built without loadDefaults, so the ranges seen here are the built-in ones.
        UColorTransform transform(c.group, 0, 0, 0);
        EXPECT_EQ(text8(transform.getName()), c.name) << c.group;
        EXPECT_EQ(transform.getRangeHue(), 180);
        EXPECT_EQ(transform.getRangeSat(), 100);
        EXPECT_EQ(transform.getRangeLum(), 100);
    }
}

TEST(ColorTransformObjects, answerTheirInterfaceAndCopyEveryField) {
    // Lives on the stack, so the reference taken by queryInterface has to be released before the
    // function ends.
    UColorTransform transform(kDisplay, 5, -6, 7);
    void* found = nullptr;
    ASSERT_EQ(transform.queryInterface(IColorTransform::iid, &found), kResultOk);
    auto* face = static_cast<IColorTransform*>(found);
    EXPECT_EQ(face->getGroup(), kDisplay);
    EXPECT_TRUE(face->isActive());
    face->release();

    auto* copy = static_cast<UColorTransform*>(transform.clone());
    EXPECT_EQ(text8(copy->getName()), "ColorTransformDisplay");
    EXPECT_EQ(copy->getDeltaHue(), 5);
    EXPECT_EQ(copy->getDeltaSat(), -6);
    EXPECT_EQ(copy->getDeltaLum(), 7);
    // isActive depends on the deltas: once all three are zero, the transform counts as inactive.
    copy->setDeltaHue(0);
    copy->setDeltaSat(0);
    copy->setDeltaLum(0);
    EXPECT_FALSE(copy->isActive());
    copy->release();
}

TEST_F(ColorTransforms, skinListGivesOneTransformPerListedGroup) {
    // A component keyword names no group: its transform has none and reaches no resource.
    addCollection(
        u"ColorTransforms",
        {{u"chassis", u""}, {u"display", u""}, {u"chassis", u""}, {u"hue", u""}, {u"chassis-x", u""}});
    // startUp makes one transform for each listed key, in list order, without dropping repeats or
    // unknown words.
    ASSERT_TRUE(UColorGroupHandler::startUp());
    UColorGroupHandler* handler = UColorGroupHandler::instance();
    ASSERT_NE(handler, nullptr);
    int32 count = 0;
    EXPECT_EQ(handler->getCount(count), kResultOk);
    ASSERT_EQ(count, 5);
    // Both "hue", a component, and "chassis-x", which is no keyword, give a transform with group 0
    // and the bare name. They still take a place, so the count is 5.
    const struct {
        const char* name;
        int32 group;
    } listed[] = {{"ColorTransformChassis", kTransformChassis},
                  {"ColorTransformDisplay", kDisplay},
                  {"ColorTransformChassis", kTransformChassis},
                  {"ColorTransform", 0},
                  {"ColorTransform", 0}};
    for (int32 i = 0; i < count; ++i) {
        EXPECT_EQ(text8(handler->getTransformAt(i)->getName()), listed[i].name) << i;
        EXPECT_EQ(handler->getTransformAt(i)->getGroup(), listed[i].group) << i;
    }
    // Listed twice: the first is found.
    EXPECT_EQ(UColorGroupHandler::findTransform(kTransformChassis), handler->getTransformAt(0));
    // The component bit is ignored in the search: 0x20001 finds the display transform.
    EXPECT_EQ(UColorGroupHandler::findTransform(kDisplay | 0x1), handler->getTransformAt(1));
    // A component alone finds nothing, not even the two transforms whose group is 0.
    EXPECT_EQ(UColorGroupHandler::findTransform(0x1), nullptr);

    IColorTransform* out = nullptr;
    EXPECT_EQ(handler->getTransform(1, out), kResultOk);
    // The cast turns the object pointer into its interface pointer, which may be another address;
    // that is what getTransform hands out.
    EXPECT_EQ(out, static_cast<IColorTransform*>(handler->getTransformAt(1)));
    // Index 5 equals the count. On the first round out still points to transform 1, so the null
    // shows that a failed call clears it.
    for (int32 bad : {-1, 5, 1000}) {
        EXPECT_EQ(handler->getTransform(bad, out), kResultFalse) << bad;
        EXPECT_EQ(out, nullptr) << bad;
    }
    // The static findTransform must also cope with a handler that is gone and then answer null.
    UColorGroupHandler::shutDown();
    EXPECT_EQ(UColorGroupHandler::instance(), nullptr);
    EXPECT_EQ(UColorGroupHandler::findTransform(kTransformChassis), nullptr);
}

TEST_F(ColorTransforms, noListMeansNoTransforms) {
    ASSERT_TRUE(UColorGroupHandler::startUp());
    // Starts at -1 to show that getCount writes 0 even though it returns kResultFalse.
    int32 count = -1;
    EXPECT_EQ(UColorGroupHandler::instance()->getCount(count), kResultFalse);
    EXPECT_EQ(count, 0);
    // Nothing is applied and nothing breaks.
    addColor(u"frame", 0xFF336699u, u"chassis");
    applyTransforms();
    EXPECT_TRUE(colorOf("frame") == UColor(0xFF336699u));
}

TEST_F(ColorTransforms, skinCollectionGivesRangesAndDefaults) {
    // rangeSat and deltaLum are left out on purpose: the range keeps its built-in 100 and the
    // default delta stays 0.
    addCollection(
        u"ColorTransformChassis",
        {{u"rangeHue", u"90"}, {u"rangeLum", u"32"}, {u"deltaSat", u"-10"}, {u"deltaHue", u"15"}});
    UColorTransform chassis(kTransformChassis, 1, 2, 3);
    ASSERT_TRUE(chassis.loadDefaults());
    EXPECT_EQ(chassis.getRangeHue(), 90);
    EXPECT_EQ(chassis.getRangeSat(), 100);
    EXPECT_EQ(chassis.getRangeLum(), 32);
    EXPECT_EQ(chassis.getDefaultDeltaHue(), 15);
    EXPECT_EQ(chassis.getDefaultDeltaSat(), -10);
    EXPECT_EQ(chassis.getDefaultDeltaLum(), 0);
    // The current deltas are not the defaults' business.
    EXPECT_EQ(chassis.getDeltaHue(), 1);

    UColorTransform display(kDisplay, 0, 0, 0);
    // The skin has no collection under this transform's name, so the call reports false and leaves
    // the built-in values in place.
    EXPECT_FALSE(display.loadDefaults());
    EXPECT_EQ(display.getRangeHue(), 180);
    EXPECT_EQ(display.getDefaultDeltaSat(), 0);

    // Without a description there is nowhere to read from, which counts as a failure and not as an
    // empty collection.
    UIWizard::instance()->setDescription(nullptr);
    EXPECT_FALSE(chassis.loadDefaults());
    UIWizard::instance()->setDescription(description);
}

TEST_F(ColorTransforms, settingsRoundTripUnderTheTransformsName) {
    FDefaults* settings = UColorGroupHandler::getSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->getVersion(), UApplication::kSettingsVersion);
    EXPECT_EQ(UApplication::kSettingsVersion, 2);
    EXPECT_TRUE(text8(settings->getName()) == UColorGroupHandler::kSettingsGroup);

    // All three values lie within the built-in ranges of 180 and 100, so they come back unchanged
    // and clamping plays no part here.
    UColorTransform written(kDisplay, 30, -20, 40);
    written.writeSettings(settings);
    EXPECT_EQ(settings->getInt("ColorTransformDisplay(dH)"), 30);
    EXPECT_EQ(settings->getInt("ColorTransformDisplay(dS)"), -20);
    EXPECT_EQ(settings->getInt("ColorTransformDisplay(dL)"), 40);

    // Built with zero deltas, so the values checked below can only have come from the settings.
    UColorTransform read(kDisplay, 0, 0, 0);
    ASSERT_TRUE(read.readSettings(settings));
    EXPECT_EQ(read.getDeltaHue(), 30);
    EXPECT_EQ(read.getDeltaSat(), -20);
    EXPECT_EQ(read.getDeltaLum(), 40);

    // initSettings leaves stored values alone; writeSettings replaces them.
    UColorTransform other(kDisplay, 1, 2, 3);
    other.initSettings(settings);
    EXPECT_EQ(settings->getInt("ColorTransformDisplay(dH)"), 30);
    other.writeSettings(settings);
    EXPECT_EQ(settings->getInt("ColorTransformDisplay(dH)"), 1);

    // Added through the handler, the stored deltas are the current ones.
    addCollection(u"ColorTransforms", {{u"display", u""}});
    ASSERT_TRUE(UColorGroupHandler::startUp());
    // The deltas 1, 2 and 3 were written last by other, so finding them here shows that startUp
    // reads the settings for a listed transform.
    UColorTransform* loaded = UColorGroupHandler::findTransform(kDisplay);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getDeltaHue(), 1);
    EXPECT_EQ(loaded->getDeltaSat(), 2);
    EXPECT_EQ(loaded->getDeltaLum(), 3);
}

TEST_F(ColorTransforms, partialSettingsStartAtTheDefaultsAndWriteTheMissingKeys) {
    addCollection(u"ColorTransformChassis", {{u"deltaHue", u"12"}, {u"deltaSat", u"-5"}});
    FDefaults* settings = UColorGroupHandler::getSettings();
    // Stores one of the three keys, which makes the settings incomplete.
    settings->setInt("ColorTransformChassis(dH)", int32(77));
    UColorTransform chassis(kTransformChassis, 0, 0, 0);
    ASSERT_TRUE(chassis.loadDefaults());
    // readSettings succeeds only if all three keys are there; a lone hue is not enough.
    EXPECT_FALSE(chassis.readSettings(settings));
    // With readSettings failing, the deltas start at the skin's defaults 12, -5 and 0, and the
    // missing keys are written. The stored 77 is neither taken over nor replaced.
    ASSERT_TRUE(chassis.loadSettings());
    EXPECT_EQ(chassis.getDeltaHue(), 12);
    EXPECT_EQ(chassis.getDeltaSat(), -5);
    EXPECT_EQ(chassis.getDeltaLum(), 0);
    EXPECT_EQ(settings->getInt("ColorTransformChassis(dH)"), 77);
    EXPECT_TRUE(settings->contains("ColorTransformChassis(dS)"));
    EXPECT_EQ(settings->getInt("ColorTransformChassis(dS)"), -5);
    EXPECT_EQ(settings->getInt("ColorTransformChassis(dL)"), 0);
}

TEST_F(ColorTransforms, storedDeltasAreKeptWithinTheDefaultAndRange) {
    // The windows are default plus or minus range: hue 20 ± 90 gives -70 to 110, and saturation 0
    // ± 100. The negative lightness range counts as 0, so only the default 0 is left.
    addCollection(u"ColorTransformChassis",
                  {{u"deltaHue", u"20"}, {u"rangeHue", u"90"}, {u"rangeLum", u"-5"}});
    // The last case needs the clamp to work on 64 bits. Cut to 32 bits first, 1 << 40 would be 0,
    // which lies inside the hue window, and the result would be 0 instead of 110.
    const struct {
        const char* label;
        int64 stored[3];
        int32 expected[3];
    } cases[] = {
        {"inside", {100, -100, 0}, {100, -100, 0}},
        {"edges", {110, 100, 0}, {110, 100, 0}},
        {"beyond the window", {111, 101, 1}, {110, 100, 0}},
        {"below the window", {-71, -101, -1}, {-70, -100, 0}},
        {"past 32 bits", {int64(1) << 40, -(int64(1) << 40), int64(1) << 33}, {110, -100, 0}},
    };
    for (const auto& c : cases) {
        storeDeltas("ColorTransformChassis", c.stored[0], c.stored[1], c.stored[2]);
        UColorTransform chassis(kTransformChassis, 0, 0, 0);
        // Has to come before readSettings, because it sets the window. With the built-in hue range
        // of 180 a stored 111 would pass unclamped.
        ASSERT_TRUE(chassis.loadDefaults());
        ASSERT_TRUE(chassis.readSettings(UColorGroupHandler::getSettings())) << c.label;
        EXPECT_EQ(chassis.getDeltaHue(), c.expected[0]) << c.label;
        EXPECT_EQ(chassis.getDeltaSat(), c.expected[1]) << c.label;
        EXPECT_EQ(chassis.getDeltaLum(), c.expected[2]) << c.label;
    }
}

TEST_F(ColorTransforms, storedDeltasStayWithinInt32UnderAHugeSkinRange) {
    // Both windows leave int32: 20 + 2147483647 is too large and -20 - 2147483647 too small. Each
    // end has to stop at the limit and not wrap to the other sign.
    addCollection(u"ColorTransformDisplay", {{u"deltaHue", u"20"},
                                             {u"rangeHue", u"2147483647"},
                                             {u"deltaLum", u"-20"},
                                             {u"rangeLum", u"2147483647"}});
    storeDeltas("ColorTransformDisplay", int64(1) << 40, 0, -(int64(1) << 40));
    UColorTransform display(kDisplay, 0, 0, 0);
    ASSERT_TRUE(display.loadDefaults());
    ASSERT_TRUE(display.readSettings(UColorGroupHandler::getSettings()));
    EXPECT_EQ(display.getDeltaHue(), std::numeric_limits<int32>::max());
    EXPECT_EQ(display.getDeltaLum(), std::numeric_limits<int32>::min());
}

// In a fresh process: the settings file "Sorrelby" (written when withFile) and then the
// handler's settings group, which must be that file's (a pool of its own) or else the
// application's.
bool settingsComeFromTheRightPool(bool withFile) {
    TempFolder temp;
    // Returning false gives the child process exit code 1, so a missing temporary folder fails the
    // test.
    if (!temp.ok()) return false;
    // Redirects the configuration folder to the temporary one. This and the folder names have to
    // be in place before the first getSettings, which picks the pool for the rest of the process.
    ScopedEnv configHome("XDG_CONFIG_HOME", temp.nativeOf("config"));
    FNPath::setApplicationFolderNames(u"Tolvane", u"Colour Groups");
    // Lists parents before children. The application's folder carries the suffix _64 after the
    // name given above, and the settings file is looked for there.
    for (const char* part : {"config", "config/Tolvane", "config/Tolvane/Colour Groups_64"})
        temp.makeFolder(part);
    if (withFile)
        temp.writeFile("config/Tolvane/Colour Groups_64/Sorrelby.xml",
                       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Defaults>\n"
                       " <list name=\"Entries\" type=\"list\">\n  <item>\n"
                       "   <string name=\"Group\" value=\"ColorGroupHandler\"/>\n"
                       "   <int name=\"Version\" value=\"2\"/>\n"
                       "   <member name=\"Values\">\n"
                       "    <int name=\"ColorTransformChassis(dH)\" value=\"40\"/>\n"
                       "   </member>\n  </item>\n </list>\n</Defaults>\n");
    // The call that makes the choice between the file's pool and the application's.
    FDefaults* settings = UColorGroupHandler::getSettings();
    // Asked for after the choice. Comparing the group pointers tells whether the handler uses the
    // application's own group.
    FDefaultPool* application = FDefaultPool::instance();
    const bool isApplications =
        application && settings == application->getDefaults(UColorGroupHandler::kSettingsGroup,
                                                            UApplication::kSettingsVersion, false);
    // contains comes first, so a missing key is not mistaken for a stored value.
    const bool fromFile = settings && settings->contains("ColorTransformChassis(dH)") &&
                          settings->getInt("ColorTransformChassis(dH)") == 40;
    // Chosen once: a second call answers the same group.
    const bool same = UColorGroupHandler::getSettings() == settings;
    FNPath::setApplicationFolderNames(nullptr, nullptr);
    // With the file, the value 40 must be there and the group must not be the application's;
    // without it, both conditions are reversed.
    return settings && same && (withFile ? fromFile && !isApplications : isApplications && !fromFile);
}

TEST(ColorGroupSettings, comeFromThePrivateFileWhenItReadsElseFromTheApplication) {
    // The pool is chosen once per process: each case runs in a child started afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // _exit ends the child at once, without static destructors or exit handlers, so the exit code
    // carries only the function's answer.
    for (bool withFile : {true, false})
        EXPECT_EXIT(_exit(settingsComeFromTheRightPool(withFile) ? 0 : 1), ::testing::ExitedWithCode(0), "")
            << withFile;
}

TEST(ColorTransformDeltas, windowIsDefaultPlusMinusRangeWithinInt32) {
    constexpr int32 kMax = std::numeric_limits<int32>::max();
    constexpr int32 kMin = std::numeric_limits<int32>::min();
    // For example 20 and 90 give -70 to 110. A negative range acts like 0 and leaves the default
    // alone. An end beyond int32 stops at the limit: -10 - kMax would pass kMin, so low is kMin,
    // while high is still the exact kMax - 10.
    const struct {
        int32 defaultDelta, range;
        int32 low, high;
    } cases[] = {
        {0, 180, -180, 180},
        {20, 90, -70, 110},
        {5, 0, 5, 5},
        {5, -7, 5, 5},
        {10, kMax, 10 - kMax, kMax},
        {-10, kMax, kMin, kMax - 10},
        {kMin, 1, kMin, kMin + 1},
        {kMax, kMax, 0, kMax},
    };
    for (const auto& c : cases) {
        int32 low = 0;
        int32 high = 0;
        getDeltaWindow(c.defaultDelta, c.range, low, high);
        EXPECT_EQ(low, c.low) << c.defaultDelta << " " << c.range;
        EXPECT_EQ(high, c.high) << c.defaultDelta << " " << c.range;
    }
}

TEST(ColorTransformDeltas, componentKeywordsChooseAndScaleTheDeltas) {
    // Without component keywords the group takes all three deltas; with them, only the named
    // components count and the others become 0. Percentages are cut towards zero: 25 % of -30 is
    // -7.5 and gives -7, 75 % of 30 is 22.5 and gives 22.
    const struct {
        const char16* groupText;
        int32 deltas[3];
        int32 expected[3];
    } cases[] = {
        {u"display lum50", {30, 20, -40}, {0, 0, -20}},
        {u"chassis", {30, 20, -40}, {30, 20, -40}},
        {u"chassis hue", {30, 20, -40}, {30, 0, 0}},
        {u"chassis hue sat lum", {30, 20, -40}, {30, 20, -40}},
        {u"display sat25 lum25", {30, -30, 10}, {0, -7, 2}},
        {u"display sat75 lum75", {30, 30, -30}, {0, 22, -22}},
        // A later bit wins for its component.
        {u"chassis sat sat50", {30, -31, 10}, {0, -15, 0}},
        {u"chassis lum lum25 lum75", {30, 20, 40}, {0, 0, 30}},
    };
    for (const auto& c : cases) {
        // Filled with 99 so that a component the function forgot to write would not pass as a 0.
        int32 out[3] = {99, 99, 99};
        ColorTransformApplier::getEffectiveDeltas(UIDescription::parseGroup(c.groupText), c.deltas, out);
        for (int32 i = 0; i < 3; ++i)
            EXPECT_EQ(out[i], c.expected[i]) << String(c.groupText).text8() << " " << i;
    }
}

TEST_F(ColorTransforms, applierRecoloursTheGroupsColoursWithTheirEffectiveDeltas) {
    addCollection(u"ColorTransforms", {{u"chassis", u""}, {u"display", u""}});
    // Stored before the handler starts, because startUp is what loads the deltas into the
    // transforms.
    storeDeltas("ColorTransformChassis", 40, -30, 10);
    storeDeltas("ColorTransformDisplay", 30, 20, -40);
    // The handler comes first, so that only the applier below touches the colours.
    ASSERT_TRUE(UColorGroupHandler::startUp());
    // frame takes the full chassis deltas and frameHue the hue alone. label takes half of the
    // display lightness, -40 * 50 / 100 = -20, and nothing else.
    const struct {
        const char8* name;
        uint32 argb;
        const char16* group;
        int32 expected[3]; // the deltas the colour takes
    } cases[] = {
        {"frame", 0xFF336699u, u"chassis", {40, -30, 10}},
        {"frameHue", 0xFF994422u, u"chassis hue", {40, 0, 0}},
        {"label", 0xFF80A040u, u"display lum50", {0, 0, -20}},
        {"screen", 0xFF204060u, u"display", {30, 20, -40}},
        {"plain", 0xFF123456u, u"", {0, 0, 0}},
        {"hueOnly", 0xFF654321u, u"hue", {0, 0, 0}}, // no group: no transform reaches it
    };
    for (const auto& c : cases) addColor(String(c.name).text16(), c.argb, c.group);

    // An empty scheme of the test's own becomes the default, so a colour found in it later must
    // have been put there by the applier.
    auto* scheme = new UScheme;
    UScheme* previous = UScheme::getDefaultScheme();
    // Holds the previous default scheme while another one takes its place; the matching release
    // follows after it has been put back.
    if (previous) previous->addRef();
    UScheme::setDefaultScheme(scheme);

    applyTransforms();
    for (const auto& c : cases) {
        UColor expected(c.argb);
        // The deltas are passed as hue, saturation, lightness, although the method's name has the
        // letters in another order. Colours with no deltas skip the call, so they are compared
        // with their exact original value.
        if (c.expected[0] || c.expected[1] || c.expected[2])
            expected.adjustHLS(c.expected[0], c.expected[1], c.expected[2]);
        EXPECT_TRUE(colorOf(c.name) == expected)
            << c.name << std::hex << " " << colorOf(c.name).getDeviceARGB() << " wanted "
            << expected.getDeviceARGB();
        // The default scheme took the changed colours over: a scheme colour's name ("frame")
        // by its index, any other as a named colour.
        UColor inScheme;
        const int32 index = UScheme::getColorIndex(c.name);
        if (index >= 0)
            inScheme = scheme->getColor(index);
        else
            EXPECT_TRUE(scheme->findColor(c.name, inScheme)) << c.name;
        EXPECT_TRUE(inScheme == expected) << c.name;
    }
    // A second application compounds.
    UColor once = colorOf("frame");
    // The applier changes the colours in place and keeps no originals, so this pass starts from
    // the recoloured value. A caller that wants the deltas once has to apply them once.
    applyTransforms();
    once.adjustHLS(40, -30, 10);
    EXPECT_TRUE(colorOf("frame") == once);

    // The default is switched back before the test's scheme is released, so that the default never
    // refers to a scheme that is gone.
    UScheme::setDefaultScheme(previous);
    if (previous) previous->release();
    scheme->release();
}

TEST_F(ColorTransforms, applierAdjustsTheGroupsBitmapsAtTheRootOfTheirChain) {
    addCollection(u"ColorTransforms", {{u"display", u""}});
    storeDeltas("ColorTransformDisplay", 60, -40, 20);
    // The handler comes first, so that only the applier below touches the bitmaps.
    ASSERT_TRUE(UColorGroupHandler::startUp());
    // Mixes opaque pixels on the diagonal with half-transparent ones elsewhere, so the comparison
    // covers both kinds.
    auto colours = [](int32 x, int32 y) { return x == y ? 0xFFFF0000u : 0x8020C040u; };
    UBitmap* grouped = makeBitmap(3, 2, colours);
    UBitmap* halfLum = makeBitmap(3, 2, colours);
    UBitmap* root = makeBitmap(3, 2, colours);
    // The resource below holds only this wrapper; the pixels belong to root, and that is where the
    // adjustment has to arrive.
    auto* delegating = new UDelegatedBitmap(root);
    UBitmap* untouched = makeBitmap(3, 2, colours);
    addBitmap(u"grouped", grouped, u"display");
    addBitmap(u"halfLum", halfLum, u"display lum50");
    addBitmap(u"delegating", delegating, u"display");
    // chassis is not in the transform list, so no transform reaches this bitmap.
    addBitmap(u"other", untouched, u"chassis");

    // Computes the expected pixels by running the same adjustHSL on a fresh bitmap, which checks
    // the choice of deltas and not the colour arithmetic. For halfLum that is a lightness of 20 *
    // 50 / 100 = 10 alone.
    auto adjusted = [&](int32 h, int32 s, int32 l) {
        UBitmap* expected = makeBitmap(3, 2, colours);
        expected->adjustHSL(h, s, l);
        std::vector<uint32> pixels = allPixels(expected);
        expected->release();
        return pixels;
    };
    // Read before the transforms are applied, as the reference for the bitmap that must not
    // change.
    const std::vector<uint32> original = allPixels(untouched);

    applyTransforms();
    EXPECT_EQ(allPixels(grouped), adjusted(60, -40, 20));
    EXPECT_EQ(allPixels(halfLum), adjusted(0, 0, 10));
    EXPECT_EQ(allPixels(root), adjusted(60, -40, 20));
    EXPECT_EQ(allPixels(untouched), original);
    // Rules out that the adjustment did nothing, in which case the comparisons above would hold by
    // themselves.
    EXPECT_NE(allPixels(grouped), original);
    // Gives back the references from making the bitmaps; the elements still hold their own.
    for (UBitmap* b : {grouped, halfLum, root, untouched}) b->release();
    delegating->release();
}

TEST_F(ColorTransforms, bitmapsReadFromTheSkinAreRecolouredByTheirGroupWithWhatIsMadeOfThem) {
    addCollection(u"ColorTransforms", {{u"display", u""}});
    storeDeltas("ColorTransformDisplay", 90, 0, 0);
    ASSERT_TRUE(UColorGroupHandler::startUp());
    // The resources as a skin writes them: the group words are read with the element.
    const auto read = [this](UIElement* element,
                             std::vector<std::pair<const char8*, const char8*>> attributes) {
        // Holds the attributes only for the call to readAttributes, which fills in name, path and
        // group before the element joins the resources.
        UIAttributeList list;
        for (const auto& [name, value] : attributes) list.setValue(name, value);
        element->readAttributes(list);
        description->getResources().addChild(element);
        return element;
    };
    auto* knob = static_cast<UIBitmapElement*>(
        read(new UIBitmapElement, {{"name", "knob"}, {"path", "knob.png"}, {"group", "display"}}));
    auto* other = static_cast<UIBitmapElement*>(
        read(new UIBitmapElement, {{"name", "other"}, {"path", "other.png"}, {"group", "chassis hue"}}));
    // The path is the name of the knob element, so the strip draws on that bitmap. Its own group,
    // chassis, has no transform here, and any recolouring must come through knob.
    auto* strip = static_cast<UIBitmapElement*>(
        read(new UIFilmStripElement,
             {{"name", "strip"}, {"path", "knob"}, {"framecount", "2"}, {"group", "chassis"}}));
    // Cuts a 2 by 2 piece out of knob and has no group of its own.
    auto* copied = static_cast<UIBitmapElement*>(
        read(new UISectionElement, {{"name", "copied"}, {"path", "knob"}, {"rect", "0,0,2,2"}}));
    ASSERT_EQ(knob->getGroup(), kDisplay);
    const auto colours = [](int32 x, int32 y) { return (x + y) % 2 ? 0xFFFF0000u : 0xFF20C040u; };
    UBitmap* knobImage = makeBitmap(2, 4, colours);
    UBitmap* otherImage = makeBitmap(2, 4, colours);
    knob->setBitmap(knobImage);
    other->setBitmap(otherImage);
    // Both derived bitmaps are made before the transforms run, so the test sees what happens to
    // bitmaps that already exist.
    UBitmap* built = description->getBitmap(strip, 0);
    ASSERT_NE(built, nullptr);
    UBitmap* copy = description->getBitmap(copied, 0);
    ASSERT_NE(copy, nullptr);
    const std::vector<uint32> original = allPixels(otherImage);
    const std::vector<uint32> copyBefore = allPixels(copy);

    applyTransforms();
    UBitmap* expected = makeBitmap(2, 4, colours);
    expected->adjustHSL(90, 0, 0);
    EXPECT_EQ(allPixels(knobImage), allPixels(expected));
    // The film strip draws from the recoloured bitmap; the copy was made of it before.
    EXPECT_EQ(allPixels(built->resolveBitmap()), allPixels(expected));
    EXPECT_EQ(allPixels(copy), copyBefore);
    // Its group is chassis with hue, but only display is listed, so the pixels stay as they were.
    EXPECT_EQ(allPixels(otherImage), original);
    expected->release();
    // Only the bitmaps made by the test are released; built and copy came from getBitmap and are
    // left to the description.
    knobImage->release();
    otherImage->release();
}

TEST_F(ColorTransforms, transformWithoutDeltasIsNotApplied) {
    addCollection(u"ColorTransforms", {{u"chassis", u""}});
    // The zeros are stored explicitly, so the handler reads a complete set of deltas and the
    // transform is there but inactive.
    storeDeltas("ColorTransformChassis", 0, 0, 0);
    addColor(u"frame", 0xFF336699u, u"chassis");
    UBitmap* bitmap = makeFilledBitmap(2, 2, 0xFF336699u);
    addBitmap(u"grouped", bitmap, u"chassis");
    ASSERT_TRUE(UColorGroupHandler::startUp());
    ASSERT_FALSE(UColorGroupHandler::findTransform(kTransformChassis)->isActive());
    applyTransforms();
    EXPECT_TRUE(colorOf("frame") == UColor(0xFF336699u));
    // An exact match: the pixels must not even go through a conversion that could round them.
    for (uint32 pixel : allPixels(bitmap)) EXPECT_EQ(pixel, 0xFF336699u);
    bitmap->release();
}

TEST_F(ColorTransforms, storedDeltasRecolourTheSkinLoadedBeforeTheHandlerStarts) {
    // The application loads its skin before the handler's start-up: the loader's applier found
    // no handler then, so the start-up applies the stored deltas to that skin, once.
    addCollection(u"ColorTransforms", {{u"chassis", u""}});
    // The deltas are in the settings before anything runs, as if left by an earlier session.
    storeDeltas("ColorTransformChassis", 30, 0, 0);
    addColor(u"frame", 0xFF336699u, u"chassis");
    addColor(u"plain", 0xFF123456u, u"");
    UBitmap* bitmap = makeFilledBitmap(2, 2, 0xFF336699u);
    addBitmap(u"grouped", bitmap, u"chassis");
    UBitmap* expectedBitmap = makeFilledBitmap(2, 2, 0xFF336699u);
    expectedBitmap->adjustHSL(30, 0, 0);

    applyTransforms(); // what the skin load did: no handler yet
    EXPECT_TRUE(colorOf("frame") == UColor(0xFF336699u));

    // Creates the handler, loads the stored hue of 30 and applies it to the description the wizard
    // already holds.
    ASSERT_TRUE(UColorGroupHandler::startUp());
    UColor shifted(0xFF336699u);
    shifted.adjustHLS(30, 0, 0);
    EXPECT_TRUE(colorOf("frame") == shifted) << std::hex << colorOf("frame").getDeviceARGB();
    EXPECT_TRUE(colorOf("plain") == UColor(0xFF123456u));
    EXPECT_EQ(allPixels(bitmap), allPixels(expectedBitmap));

    // A start-up while the handler is there does not apply the deltas a second time.
    ASSERT_TRUE(UColorGroupHandler::startUp());
    // A second application would have moved the hue by 60 instead of 30.
    EXPECT_TRUE(colorOf("frame") == shifted);
    bitmap->release();
    expectedBitmap->release();
}

TEST(ColorGroupStartUp, withoutASkinLoaderMakesTheHandlerAndAppliesNothing) {
    // Takes the wizard away, so startUp finds no skin to read a list from or to recolour.
    UIWizard::destroyInstance();
    ASSERT_TRUE(UColorGroupHandler::startUp());
    EXPECT_NE(UColorGroupHandler::instance(), nullptr);
    // startUp must not bring a wizard into being just to look for a skin, so there is still none
    // afterwards.
    EXPECT_EQ(UIWizard::current(), nullptr);
    UColorGroupHandler::shutDown();
    EXPECT_EQ(UColorGroupHandler::instance(), nullptr);
}

} // namespace
