// A class that nothing in the test program refers to: it can only be reached through the record
// that registers it while static data is initialised.
#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/metaclass.h"

namespace {

class TestRegisteredOnly : public CmObject {
public:
    CMOBJECT_CLASS(TestRegisteredOnly, CmObject)
    CmObject* clone() const override { return new TestRegisteredOnly; }
};

CMOBJECT_REGISTER(TestRegisteredOnly, CmObject, 3)

} // namespace
