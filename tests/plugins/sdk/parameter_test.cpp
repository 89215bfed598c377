// Parameters convert between normalized values, plain values and texts, tell their dependents of
// changes, and live in a container that finds them by id or index.
#include "sequencer/plugins/sdk/parameter.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

// A dependent that keeps the messages it is sent, in order, so a test can check both how many
// changes were told and which kind.
class ChangeCounter : public IDependent {
public:
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    // Counting is switched off by constant answers because the object lives on the test's stack
    // and must not delete itself.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    void update(FUnknown*, int32 message) override { messages.push_back(message); }
    std::vector<int32> messages;
};

// The buffer is not initialised, so toString has to write a terminator even for an empty text; the
// conversion to a string stops there.
std::u16string textOf(const Plux::Parameter& parameter, double value) {
    Plux::String128 text;
    parameter.toString(value, text);
    return text;
}

} // namespace

// Values are clamped before they are compared with the stored one. From 0.25, 1.7 is stored as 1
// and counts as a change, 1.0 is then no change, and -2 is stored as 0: three calls, two messages.
TEST(PluxParameter, setNormalizedClampsAndTellsOnlyOfChanges) {
    auto* parameter = new Plux::Parameter(u"Level", 3, u"dB", 0.25);
    ChangeCounter counter;
    parameter->addDependent(&counter);
    EXPECT_EQ(parameter->getNormalized(), 0.25);
    EXPECT_TRUE(parameter->setNormalized(1.7));
    EXPECT_EQ(parameter->getNormalized(), 1.0);
    EXPECT_FALSE(parameter->setNormalized(1.0));
    EXPECT_TRUE(parameter->setNormalized(-2.));
    EXPECT_EQ(parameter->getNormalized(), 0.);
    EXPECT_EQ(counter.messages, (std::vector<int32>{Plux::Parameter::kChanged, Plux::Parameter::kChanged}));
    // The counter is unhooked while the parameter still exists, since the parameter must not keep
    // a pointer to an object on the stack that is about to go.
    parameter->removeDependent(&counter);
    parameter->release();
}

// One parameter of each kind runs through three tables: value to text, normalized to plain, and
// text to normalized.
TEST(PluxParameter, convertsValuesAndTextsByKind) {
    auto* plain = new Plux::Parameter(u"Plain", 1);
    auto* toggle = new Plux::Parameter(u"Toggle", 2, nullptr, 0., 1);
    auto* range = new Plux::RangeParameter(u"Range", 3, nullptr, -20., 20., 0.);
    auto* steps = new Plux::RangeParameter(u"Steps", 4, nullptr, 0., 4., 0., 4);
    auto* list = new Plux::StringListParameter(u"List", 5);
    for (const char16* text : {u"Alpha", u"Beta", u"Gamma"}) list->appendString(text);
    // The step count is the number of strings less one: three names have two steps between them.
    EXPECT_EQ(list->getInfo().stepCount, 2);

    struct TextCase {
        const char* what;
        Plux::Parameter* parameter;
        double value;
        std::u16string text;
    };
    // The switch is on strictly above 0.5. A range is linear, so 0.25 of -20 to 20 is -20 + 0.25 *
    // 40 = -10, and a stepped range prints its integer without decimals.
    const TextCase texts[] = {
        {"continuous with four decimals", plain, 0.25, u"0.2500"},
        {"a half", plain, 0.5, u"0.5000"},
        {"switch just above the middle", toggle, 0.51, u"On"},
        {"switch in the middle", toggle, 0.5, u"Off"},
        {"range as its plain value", range, 0.25, u"-10.0000"},
        {"stepped range as an integer", steps, 0.5, u"2"},
        {"list middle", list, 0.5, u"Beta"},
        {"list end", list, 1.0, u"Gamma"},
    };
    for (const TextCase& c : texts) EXPECT_EQ(textOf(*c.parameter, c.value), c.text) << c.what;

    struct PlainCase {
        const char* what;
        Plux::Parameter* parameter;
        double normalized, plainValue;
    };
    // 0.99 must reach the last step although 0.99 * 4 = 3.96 would be cut to 3. A list has its
    // index as the plain value, so the top of three strings is 2.
    const PlainCase plains[] = {
        {"plain passes through", plain, 0.3, 0.3},
        {"range quarter", range, 0.25, -10.},
        {"stepped near the top is the last step", steps, 0.99, 4.},
        {"stepped middle", steps, 0.5, 2.},
        {"list top", list, 1.0, 2.},
    };
    for (const PlainCase& c : plains)
        EXPECT_DOUBLE_EQ(c.parameter->toPlain(c.normalized), c.plainValue) << c.what;
    // The inverse subtracts the minimum and divides by the span: (10 + 20) / 40 = 0.75. The
    // stepped kinds divide by the step count, 3 / 4 and 1 / 2.
    EXPECT_DOUBLE_EQ(range->toNormalized(10.), 0.75);
    EXPECT_DOUBLE_EQ(steps->toNormalized(3.), 0.75);
    EXPECT_DOUBLE_EQ(list->toNormalized(1.), 0.5);

    struct ReadCase {
        const char* what;
        Plux::Parameter* parameter;
        std::u16string text;
        bool read;
        double normalized;
    };
    // Clamping depends on the kind. For the continuous range 35 would be (35 + 20) / 40 = 1.375
    // and becomes 1, while the stepped range turns 8 into 8 / 4 = 2 and leaves it there.
    const ReadCase reads[] = {
        {"a decimal comma", plain, u"0,75", true, 0.75},
        {"no clamping of a plain parameter", plain, u"1.5", true, 1.5},
        {"leading text is skipped", plain, u"gain -0.5 dB", true, -0.5},
        {"no digits", plain, u"loud", false, 0.},
        {"range clamps", range, u"35", true, 1.0},
        {"stepped range reads a step", steps, u"3", true, 0.75},
        {"stepped range does not clamp", steps, u"8", true, 2.0},
        {"list name", list, u"Gamma", true, 1.0},
        {"list names compare exactly", list, u"gamma", false, 0.},
    };
    for (const ReadCase& c : reads) {
        // Set anew for each case, so the two failing texts also check that no value from an
        // earlier case shows up.
        double value = 0.;
        EXPECT_EQ(c.parameter->fromString(c.text.c_str(), value), c.read) << c.what;
        EXPECT_DOUBLE_EQ(value, c.normalized) << c.what;
    }

    // A range made from its title keeps the default in the record but starts at 0.
    auto* gain = new Plux::RangeParameter(u"Gain", 6, u"dB", -60., 12., 0.);
    // 0 dB lies 60 above the minimum in a span of 72, about 0.833.
    EXPECT_DOUBLE_EQ(gain->getInfo().defaultNormalizedValue, 60. / 72.);
    EXPECT_EQ(gain->getNormalized(), 0.);

    // The casts give the braced list one element type; without them it could not be deduced from
    // the mixed pointers.
    for (Plux::Parameter* p :
         {plain, toggle, static_cast<Plux::Parameter*>(range), static_cast<Plux::Parameter*>(steps),
          static_cast<Plux::Parameter*>(list), static_cast<Plux::Parameter*>(gain)})
        p->release();
}

// A value that is not a number (a forged state the plug-in hands on, or a host's bad answer) is
// outside 0..1 like any other: it is stored as 0, and the stepped kinds read it as step 0 instead
// of converting it to an integer (undefined, in practice the lowest int32).
TEST(PluxParameter, aValueThatIsNotANumberCountsAsZero) {
    // Every ordered comparison with a NaN is false, so a clamp that merely tests for below 0 and
    // above 1 would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto* plain = new Plux::Parameter(u"Level", 1, nullptr, 0.5);
    ChangeCounter counter;
    plain->addDependent(&counter);
    EXPECT_TRUE(plain->setNormalized(nan));
    EXPECT_EQ(plain->getNormalized(), 0.);
    // The stored 0 is compared with the clamped 0. Had the NaN itself been stored, it would be
    // unequal to itself and each call would count as a change.
    EXPECT_FALSE(plain->setNormalized(nan)) << "0 already";
    EXPECT_EQ(counter.messages.size(), size_t(1));
    plain->removeDependent(&counter);

    // The range starts at 10, so step 0 shows as plain 10 and cannot be confused with a result
    // that is simply zero.
    auto* steps = new Plux::RangeParameter(u"Steps", 2, nullptr, 10., 14., 10., 4);
    auto* list = new Plux::StringListParameter(u"Mode", 3);
    for (const char16* name : {u"Clean", u"Warm", u"Hard"}) list->appendString(name);
    struct Case {
        const char* name;
        Plux::Parameter* parameter;
        double plain;
        std::u16string text;
    };
    const Case cases[] = {
        {"range with steps", steps, 10., u"10"},
        {"string list", list, 0., u"Clean"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.parameter->toPlain(nan), c.plain);
        EXPECT_EQ(textOf(*c.parameter, nan), c.text);
    }
    for (Plux::Parameter* p :
         {plain, static_cast<Plux::Parameter*>(steps), static_cast<Plux::Parameter*>(list)})
        p->release();
}

// A String128 holds 127 characters and the terminator, so texts of 200 are shortened, not refused.
// The same limit applies to title, units and list strings.
TEST(PluxParameter, textsAreCutToTheRecord) {
    std::u16string longTitle(200, u't');
    auto* parameter = new Plux::Parameter(longTitle.c_str(), 1, longTitle.c_str());
    EXPECT_EQ(std::u16string(parameter->getInfo().title), std::u16string(127, u't'));
    EXPECT_EQ(std::u16string(parameter->getInfo().units), std::u16string(127, u't'));
    EXPECT_EQ(parameter->getInfo().shortTitle[0], 0);
    parameter->release();

    auto* list = new Plux::StringListParameter(u"List", 2);
    list->appendString(longTitle.c_str());
    EXPECT_EQ(textOf(*list, 0.), std::u16string(127, u't'));
    // With one string the step count is 0, so even the value 1 selects the first string.
    EXPECT_EQ(textOf(*list, 1.), std::u16string(127, u't')) << "one string: every value is step 0";
    list->release();

    // The formula strings less one gives -1 here. Text and conversion must cope with it: the text
    // is empty, and the plain value 1 becomes 0 rather than 1 / -1.
    auto* empty = new Plux::StringListParameter(u"Empty", 3);
    EXPECT_EQ(empty->getInfo().stepCount, -1);
    EXPECT_EQ(textOf(*empty, 0.5), u"");
    EXPECT_EQ(empty->toNormalized(1.), 0.);
    empty->release();
}

TEST(PluxParameterContainer, findsParametersByIdAndIndex) {
    Plux::ParameterContainer container;
    EXPECT_EQ(container.getParameterCount(), 0);
    EXPECT_EQ(container.getParameter(0), nullptr);

    // The last argument is the id; -1 asks the container to use its present count, so the first
    // parameter gets 0 and the second 1.
    Plux::Parameter* first = container.addParameter(u"First", nullptr, 0, 0.5, 0, -1);
    Plux::Parameter* second = container.addParameter(u"Second", nullptr, 0, 0., 0, -1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getInfo().id, 0u) << "an id below 0 counts the parameters";
    EXPECT_EQ(second->getInfo().id, 1u);
    // Without a title nothing is created or counted, which is why the count is 3, not 4, after the
    // next addition.
    EXPECT_EQ(container.addParameter(nullptr, nullptr, 0, 0., 0, 5), nullptr);

    // A second parameter with a known id is counted and reachable by index only.
    Plux::Parameter* twin = container.addParameter(u"Twin", nullptr, 0, 0., 0, 1);
    EXPECT_EQ(container.getParameterCount(), 3);
    EXPECT_EQ(container.getParameter(1), second);
    EXPECT_EQ(container.getParameterByIndex(2), twin);
    EXPECT_EQ(container.getParameterByIndex(3), nullptr);
    EXPECT_EQ(container.getParameterByIndex(-1), nullptr);

    // A parameter built from a record starts at the record's default, here 0.75.
    Plux::ParameterInfo info{};
    info.id = 42;
    info.defaultNormalizedValue = 0.75;
    Plux::Parameter* fromRecord = container.addParameter(info);
    EXPECT_EQ(container.getParameter(42), fromRecord);
    EXPECT_EQ(fromRecord->getNormalized(), 0.75);

    // This extra reference keeps the first parameter alive past removeAll so its count can be
    // read. The other pointers are not backed by one and must not be used after that call.
    first->addRef();
    container.removeAll();
    EXPECT_EQ(container.getParameterCount(), 0);
    EXPECT_EQ(container.getParameter(42), nullptr);
    EXPECT_EQ(first->getRefCount(), 1) << "the container released its reference";
    first->release();
}
