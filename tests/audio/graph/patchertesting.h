// What the patcher tests share: an inner operator with latency, the table entries as values, and
// a fixture that runs a chain of patchers ending in an output patcher and a bus inside the one
// test unit of an `OperatorGraph`, block by block.
//
// The chain is built as a channel builds it: the first patcher takes its inputs from the source
// (its input table names the source), each further patcher is linked to the one before it, and
// the output patcher at the end feeds the bus. Operators made by a test are released by the
// fixture's unit and patchers; nothing outlives the test.
#pragma once

#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/operators/pluxopdelay.h"
#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/audio/graph/patchers/pluxopoutputpatcher.h"
#include "sequencer/audio/graph/patchers/pluxoppatcher.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "tests/audio/graph/devicebusdevices.h"
#include "tests/audio/graph/identityblocks.h"
#include "tests/audio/graph/testoperators.h"
#include "tests/audio/graph/testprocessunit.h"
#include "tests/support/speakertypes.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace patchertesting {

// The device bus tests' left and right, so that a source using both namespaces names one constant.
using devicebustesting::kLeft;
using devicebustesting::kRight;
constexpr int32 kCenter = ASpeakerProperty::kCenter;
constexpr int32 kLfe = ASpeakerProperty::kLfe;
constexpr int32 kLeftSurround = ASpeakerProperty::kLeftSurround;
constexpr int32 kRightSurround = ASpeakerProperty::kRightSurround;

// One connection of a table list, as the tests compare them: who (a name the test gives the
// operator), bus and speaker type.
struct Entry {
    std::string op;
    int32 bus;
    int32 speaker;
    bool operator==(const Entry& other) const {
        return op == other.op && bus == other.bus &&
               ASpeakerProperty::normalizeType(speaker) == ASpeakerProperty::normalizeType(other.speaker);
    }
};

inline std::ostream& operator<<(std::ostream& out, const Entry& entry) {
    return out << "{" << entry.op << ", " << entry.bus << ", " << entry.speaker << "}";
}

// Names the operators a list's connections name ("?" for others).
struct Names {
    std::vector<std::pair<const PluxOperator*, std::string>> known;
    std::string of(const PluxOperator* op) const {
        for (const auto& [key, name] : known)
            if (key == op) return name;
        return "?";
    }
    std::vector<Entry> entries(const CmLinkedList* list) const {
        std::vector<Entry> result;
        for (const CmLink* link = list ? list->getHead() : nullptr; link; link = link->next) {
            const auto* connection = static_cast<const PluxSpeakerConnection*>(link->object);
            result.push_back({of(connection->getPeer()), connection->getPeerBus(),
                              connection->getPeerSpeaker().getType()});
        }
        return result;
    }
};

// A delay that reports its delay as latency: an insert with processing latency. With follow
// off it keeps its arrangement when the patcher asks for another one (an effect whose layout is
// fixed), so that speakers it lacks pass it.
class LatentInsert : public PluxOpDelay {
public:
    LatentInsert(const ASpeakerArrangement& arrangement, int32 latency, int32 blockSize, bool follow = true)
        : PluxOpDelay(String(u"latent insert"), arrangement, latency, blockSize), follow(follow) {}
    int32 getLatencySamples() override { return getDelay(); }
    bool setArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override {
        return follow && PluxOpDelay::setArrangements(input, output);
    }

private:
    bool follow;
};

// Two patchers, first -> p, on the chain speakers, p holding a fixed-layout insert on the inner
// speakers (none: no insert); with withPrevious off they are not linked (p has no previous
// patcher and so takes no insert). No root: what the tables hold is all there is. The helper
// holds both patchers; a parent node given holds them too.
struct TwoPatchers {
    TwoPatchers() = default;
    TwoPatchers(const TwoPatchers&) = delete;
    TwoPatchers& operator=(const TwoPatchers&) = delete;
    ~TwoPatchers() {
        p->release();
        first->release();
    }

    void build(const std::vector<int32>& chainSpeakers, const std::vector<int32>& innerSpeakers,
               bool withPrevious = true, PluxProcessNode* parent = nullptr) {
        ASpeakerArrangement chain;
        for (int32 type : chainSpeakers) chain.appendSpeaker(type);
        if (parent) {
            parent->addChild(first);
            parent->addChild(p);
        }
        first->setArrangement(chain, false);
        if (withPrevious) {
            first->setNext(p);
            p->setPrevious(first);
        }
        p->setArrangement(chain, false);
        p->matchArrangements(ASpeakerArrangement(), ASpeakerArrangement(), true);
        if (!innerSpeakers.empty() && withPrevious) {
            ASpeakerArrangement insert;
            for (int32 type : innerSpeakers) insert.appendSpeaker(type);
            inner = new LatentInsert(insert, 0, 64, false);
            p->setInnerOperator(inner, false, true);
            inner->release();
        }
    }

    Names names() const { return Names{{{first, "first"}, {p, "p"}, {inner, "inner"}}}; }
    std::vector<Entry> out(int32 speaker) const {
        return names().entries(first->outputConnections(ASpeakerProperty(speaker)));
    }
    std::vector<Entry> in(int32 speaker) const {
        return names().entries(p->inputConnections(ASpeakerProperty(speaker)));
    }
    // Every list of first's output table, then of p's input table, speaker by speaker.
    std::vector<std::vector<Entry>> tables() const {
        std::vector<std::vector<Entry>> all;
        for (int32 i = 0; i < first->countOutputEntries(); ++i)
            all.push_back(names().entries(first->getOutputEntry(i)));
        for (int32 i = 0; i < p->countInputEntries(); ++i)
            all.push_back(names().entries(p->getInputEntry(i)));
        return all;
    }

    PluxOpPatcher* first = new PluxOpPatcher(String(u"first"));
    PluxOpPatcher* p = new PluxOpPatcher(String(u"p"));
    PluxOperator* inner = nullptr;
};

// One running root with one unit (OperatorGraph, blocks of kBlock samples unless the test asks
// for another size); the chain source -> first patcher -> ... -> output patcher -> bus, each in
// the unit's order. The root is suspended until start.
class PatcherChainTest : public ::testing::Test {
protected:
    static constexpr int32 kBlock = 64;

    // The root runs blocks of blockSize samples.
    explicit PatcherChainTest(int32 blockSize = kBlock) : graph(blockSize) {}

    // A source of arrangement and the first patcher of the chain, fed by it speaker by speaker.
    PluxOpPatcher* beginChain(const ASpeakerArrangement& arrangement) {
        source = add(new TestSignalSource(arrangement));
        first = add(new PluxOpPatcher(String(u"first patcher")));
        first->setArrangement(arrangement, false);
        for (int32 i = 0; i < arrangement.getSpeakerCount(); ++i) {
            const ASpeakerProperty speaker(arrangement.getSpeakerTypeAt(i));
            first->addInputConnection(speaker, source, 0, speaker);
        }
        first->rewire();
        last = first;
        return first;
    }
    // A patcher linked behind the last one, taking its arrangement; matched and wired.
    PluxOpPatcher* appendPatcher(PluxOpPatcher* patcher) {
        add(patcher);
        link(last, patcher);
        const ASpeakerArrangement before(*patcher->getInputArrangement(0));
        patcher->setArrangement(*last->getOutputArrangement(0), false);
        patcher->matchArrangements(ASpeakerArrangement(), before, true);
        patcher->rewire();
        last = patcher;
        return patcher;
    }
    // The output patcher and the bus of arrangement at the end of the chain.
    PluxOpOutputPatcher* endChain(const ASpeakerArrangement& busArrangement) {
        bus = new PluxOpBus(String(u"bus"));
        bus->setArrangements(busArrangement, busArrangement);
        output = add(new PluxOpOutputPatcher(String(u"output patcher")));
        link(last, output);
        output->setTargetBus(bus);
        output->rewire();
        add(bus);
        return output;
    }
    void link(PluxOpPatcher* before, PluxOpPatcher* after) {
        before->setNext(after);
        after->setPrevious(before);
    }
    // The unit holds the operator; the test's creation reference goes.
    template <class Operator> Operator* add(Operator* op) { return graph.add(op); }
    // The connect pass, then processing runs.
    void start() { graph.start(); }
    void block() { graph.block(); }

    // Sample k of bus channel c in the last block.
    float busSample(int32 channel, int32 k) const { return bus->getOutputBuffers(0)[channel][k]; }
    // The identity frame that sample k of bus channel c carries, read as identity channel of.
    int64 busFrame(int32 channel, int32 k, int32 of) const {
        return identityFrameOf(busSample(channel, k), of);
    }

    OperatorGraph graph;
    TestSignalSource* source = nullptr;
    PluxOpPatcher* first = nullptr;
    PluxOpPatcher* last = nullptr;
    PluxOpOutputPatcher* output = nullptr;
    PluxOpBus* bus = nullptr;
};

} // namespace patchertesting
