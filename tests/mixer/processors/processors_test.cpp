// The built-in channel processors still on their own base (input filter, compressor): their
// parameters by name and tag, the operator they hold and clones. The panner and the EQ are
// plug-in devices (pluxctrlpanner_test.cpp, pluxctrleq_test.cpp).
#include "sequencer/audio/graph/operators/pluxoperator.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/mixer/processors/pluxctrlcompressor.h"
#include "sequencer/mixer/processors/pluxctrlinputfilter.h"
#include "sequencer/ui/values/ufloatvalue.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Parameter {
    const char8* name;
    int32 tag;
};

struct ProcessorCase {
    const char* what;
    std::function<PluxCtrlProcessor*()> make;
    std::vector<Parameter> parameters;
};

// Each case holds a factory instead of an object, so every loop over the cases makes new
// processors and must release them itself.
std::vector<ProcessorCase> processorCases() {
    return {
        {"input filter", [] { return new PluxCtrlInputFilter; }, {{"inputGain", 4201}, {"inputPhase", 4202}}},
        {"compressor", [] { return new PluxCtrlCompressor; }, {{"bypass", 4102}}},
    };
}

class ProcessorTest : public ::testing::Test {
protected:
    void SetUp() override { UpdateHandler::instance(true); }
    // Delivers what the test left deferred, so that no pending change carries over into the next
    // test.
    void TearDown() override { UpdateHandler::instance(true)->deliverDeferedChanges(nullptr); }
};

TEST_F(ProcessorTest, parametersAreFoundByNameWithTheirIds) {
    for (const ProcessorCase& c : processorCases()) {
        SCOPED_TRACE(c.what);
        PluxCtrlProcessor* processor = c.make();
        for (const Parameter& p : c.parameters) {
            EXPECT_EQ(processor->findParameterId(p.name), p.tag) << p.name;
            // Compares pointers, not values: the tag and the name must lead to the same value
            // object.
            EXPECT_EQ(processor->getParameterValue(p.tag), processor->findParameter(p.name)) << p.name;
        }
        // An unknown name gives -1 as its tag, and a null name gives no value.
        EXPECT_EQ(processor->findParameterId("missing"), -1);
        EXPECT_EQ(processor->findParameter(nullptr), nullptr);
        EXPECT_EQ(processor->getEffectOperator(), nullptr) << "no DSP: the chain passes audio unchanged";
        // Closing and unloading come before the release, and must work although no editor was
        // opened and no operator was set.
        processor->closeEditor();
        processor->unload();
        processor->release();
    }
}

TEST_F(ProcessorTest, clonesCopyValuesButHoldNoOperator) {
    for (const ProcessorCase& c : processorCases()) {
        SCOPED_TRACE(c.what);
        PluxCtrlProcessor* processor = c.make();
        auto* op = new PluxOperator;
        processor->setEffectOperator(op);
        // One reference comes from new and belongs to the test, the other is the processor's.
        EXPECT_EQ(op->getRefCount(), 2);
        UValue* first = processor->findParameter(c.parameters.front().name);
        // Moves the original to its maximum before cloning, which is the value the clone must then
        // show.
        first->setValue(first->getMax());
        auto* clone = static_cast<PluxCtrlProcessor*>(processor->clone());
        EXPECT_EQ(clone->getEffectOperator(), nullptr);
        EXPECT_EQ(clone->findParameter(c.parameters.front().name)->getValue(), first->getMax());
        // The clone has a value object of its own, so a later change to one does not reach the
        // other.
        EXPECT_NE(clone->findParameter(c.parameters.front().name), first);
        clone->release();
        processor->release();
        // Both processors are gone by now, yet the count fell only from 2 to 1: the clone took no
        // reference and gave none back. The last one is the test's.
        EXPECT_EQ(op->getRefCount(), 1) << "released once";
        op->release();
    }
}

} // namespace
