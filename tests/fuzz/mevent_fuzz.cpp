// Events from outside data, as projects and in-memory copies store them: the input is read as an
// event in its binary archive form (`MEvent::load`) and, separately, as an attribute tree in its
// binary form whose values are restored into an event (`MEvent::restoreAttributes`). Whatever
// was taken must have finite times; it is then written again and read back.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/model/edit/mdatanode.h"
#include "sequencer/model/edit/mevent.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cmath>
#include <cstdlib>

// A plain event keeping its times and, with a reference, the data node it is given.
class FuzzEvent : public MEvent {
public:
    CMOBJECT_CLASS(FuzzEvent, MEvent)

    FuzzEvent() = default;
    FuzzEvent(const FuzzEvent& other)
        : MEvent(other), start(other.start), length(other.length), offset(other.offset) {
        setDataNode(other.node);
    }
    ~FuzzEvent() override { setDataNode(nullptr); }

    CmObject* clone() const override { return new FuzzEvent(*this); }
    void setStart(double value) override { start = value; }
    double getStart() const override { return start; }
    void setLength(double value) override { length = value; }
    double getLength() const override { return length; }
    void setOffset(double value) override { offset = value; }
    double getOffset() const override { return offset; }
    int32 getStackingKind() const override { return kStackByPriority; }
    bool setDataNode(MDataNode* value) override {
        if (value) value->addRef();
        if (node) node->release();
        node = value;
        return true;
    }
    MDataNode* getDataNode() const override { return node; }

private:
    double start = 0.0;
    double length = 0.0;
    double offset = 0.0;
    MDataNode* node = nullptr;
};

CMOBJECT_REGISTER(FuzzEvent, MEvent, 0)

namespace {

void checkTimes(const MEvent& event) {
    if (!std::isfinite(event.getStart()) || !std::isfinite(event.getLength())) std::abort();
}

void writeAndReadBack(MEvent* event) {
    fuzz::writeAndReadBack<MEvent>(event, "MEvent", checkTimes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::readBothForms<MEvent>(
        data, size, "MEvent", [] { return new FuzzEvent; },
        [](MEvent& event) {
            checkTimes(event);
            MEvent* copy = event.duplicate(0);
            if (copy) copy->release();
            writeAndReadBack(&event);
        },
        [](MEvent& event) {
            checkTimes(event);
            FAttributes again;
            event.storeAttributes(again);
            writeAndReadBack(&event);
        });
    return 0;
}
