// The by-class-id registrations of the value family. Each creator makes the value and answers
// its plug interface, carrying the value's one reference.
#include "sequencer/ui/values/uvalueclassids.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/values/uvalue.h"

namespace {

FUnknown* plugOf(UValue* value) {
    return value ? value->getPlug() : nullptr;
}

FUnknown* createValue() {
    return plugOf(new UValue);
}

MetaClass valueById(nullptr, &createValue, &UValueClassIds::kValue, nullptr);

} // namespace
