// A patcher's stored connection tables as projects hold them: the older binary record (read with
// the archive's byte order) and the attribute form inside an attribute tree read from its binary
// form, read into a chain of two patchers with or without an inner operator and a previous
// patcher. Whatever was read, both tables keep one list per speaker, name only the chain's
// operators on busses those have, hold no connection twice and wire; a record that does not read
// changes nothing, and what was read is stored and restored unchanged.
#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/audio/graph/patchers/pluxoppatcher.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/support/speakertypes.h"

#include <tuple>
#include <vector>

namespace {

// first -> p on left, right and centre; p may hold a stereo operator of fixed layout.
struct Chain {
    Chain(bool withInner, bool withPrevious) {
        const ASpeakerArrangement chain = arrangementOfTypes({1, 2, 3});
        first->setArrangement(chain, false);
        if (withPrevious) {
            first->setNext(p);
            p->setPrevious(first);
        }
        p->setArrangement(chain, false);
        p->matchArrangements(ASpeakerArrangement(), ASpeakerArrangement(), true);
        if (withInner && withPrevious) {
            inner = new PluxOperator(String(u"insert"));
            inner->setInputArrangement(0, arrangementOfTypes({1, 2}));
            inner->setOutputArrangement(0, arrangementOfTypes({1, 2}));
            p->setInnerOperator(inner, false, true);
            inner->release();
        }
    }
    ~Chain() {
        p->release();
        first->release();
    }
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;

    // 0 first, 1 p, 2 the inner operator, 3 anything else.
    int32 roleOf(const PluxOperator* op) const {
        if (op && op == first) return 0;
        if (op && op == p) return 1;
        if (op && op == inner) return 2;
        return 3;
    }
    // Every list of first's output table, then of p's input table: role, bus, speaker.
    std::vector<std::vector<std::tuple<int32, int32, int32>>> tables() const {
        std::vector<std::vector<std::tuple<int32, int32, int32>>> all;
        const auto add = [&](const CmLinkedList* list) {
            std::vector<std::tuple<int32, int32, int32>> entries;
            for (const CmLink* link = list ? list->getHead() : nullptr; link; link = link->next) {
                const auto* connection = static_cast<const PluxSpeakerConnection*>(link->object);
                entries.emplace_back(roleOf(connection->getPeer()), connection->getPeerBus(),
                                     connection->getPeerSpeaker().getType());
            }
            all.push_back(std::move(entries));
        };
        for (int32 i = 0; i < first->countOutputEntries(); ++i) add(first->getOutputEntry(i));
        for (int32 i = 0; i < p->countInputEntries(); ++i) add(p->getInputEntry(i));
        return all;
    }

    PluxOpPatcher* first = new PluxOpPatcher(String(u"first"));
    PluxOpPatcher* p = new PluxOpPatcher(String(u"p"));
    PluxOperator* inner = nullptr;
};

// The tables name only the chain, on busses its operators have, each connection once.
void checkTables(const Chain& chain) {
    if (chain.first->countOutputEntries() != chain.first->getOutputArrangement(0)->getSpeakerCount() ||
        chain.p->countInputEntries() != chain.p->getInputArrangement(0)->getSpeakerCount())
        fuzz::fail("a table lost its one list per speaker");
    const auto checkList = [&](const CmLinkedList* list, bool previousOutput) {
        std::vector<std::tuple<int32, int32, int32>> seen;
        for (const CmLink* link = list ? list->getHead() : nullptr; link; link = link->next) {
            const auto* connection = static_cast<const PluxSpeakerConnection*>(link->object);
            PluxOperator* peer = connection->getPeer();
            const int32 role = chain.roleOf(peer);
            const bool known = previousOutput ? (role == 1 || role == 2) : (role == 0 || role == 2);
            if (!known) fuzz::fail("a connection names an operator outside the chain");
            const int32 busCount = previousOutput ? peer->countInputBusses() : peer->countOutputBusses();
            if (connection->getPeerBus() < 0 || connection->getPeerBus() >= busCount)
                fuzz::fail("a connection names a bus its operator lacks");
            const auto entry =
                std::make_tuple(role, connection->getPeerBus(),
                                ASpeakerProperty::normalizeType(connection->getPeerSpeaker().getType()));
            for (const auto& earlier : seen)
                if (earlier == entry) fuzz::fail("a list holds a connection twice");
            seen.push_back(entry);
        }
    };
    for (int32 i = 0; i < chain.first->countOutputEntries(); ++i)
        checkList(chain.first->getOutputEntry(i), true);
    for (int32 i = 0; i < chain.p->countInputEntries(); ++i) checkList(chain.p->getInputEntry(i), false);
}

} // namespace

// The first byte chooses: bit 0 the form (binary record, attribute tree), bit 1 the byte order,
// bit 2 an inner operator, bit 3 a previous patcher.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t choice = data[0];
    ++data;
    --size;
    const bool withInner = (choice & 4) != 0;
    const bool withPrevious = (choice & 8) != 0;

    Chain chain(withInner, withPrevious);
    const auto before = chain.tables();
    FMemoryStream input;
    input.setByteOrder((choice & 2) ? 1 : 0);
    fuzz::fill(input, data, size);
    bool read = false;
    {
        CmBinaryArchive reader(&input, false);
        if (choice & 1) {
            auto* tree = new FAttributes;
            if (tree->load(reader)) read = chain.p->restoreAttributes(*tree);
            tree->release();
        } else {
            read = chain.p->load(reader);
            if (!read && chain.tables() != before)
                fuzz::fail("a record that did not read changed the tables");
        }
    }
    if (read && !withPrevious) fuzz::fail("the tables were read without a previous patcher");
    checkTables(chain);
    // Whatever the tables say, they wire.
    chain.p->rewire();
    checkTables(chain);

    if (read) {
        auto* stored = new FAttributes;
        if (!chain.p->storeAttributes(*stored)) fuzz::fail("the tables that were read did not store");
        Chain again(withInner, withPrevious);
        if (!again.p->restoreAttributes(*stored) || again.tables() != chain.tables())
            fuzz::fail("the stored tables did not come back");
        stored->release();
    }
    return 0;
}
