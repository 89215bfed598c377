#include "sequencer/foundation/converters/iobjectconverter.h"

#include "sequencer/base/objects/metaclass.h"

#include <mutex>
#include <vector>

CMOBJECT_REGISTER_ABSTRACT(ObjectConverter, CmObject, 0)

namespace {

class PendingList {
public:
    ~PendingList() {
        for (IObjectConverter* converter : converters) converter->release();
    }

    std::mutex lock;
    std::vector<IObjectConverter*> converters;
};

PendingList& pendingConverters() {
    static PendingList list;
    return list;
}

} // namespace

tresult ObjectConverter::queryInterface(const TUID& iid, void** obj) {
    if (obj && iid == IObjectConverter::iid) {
        addRef();
        *obj = static_cast<IObjectConverter*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

tresult ObjectConverter::canConvert(FUnknown*, const char8*) {
    return kResultFalse;
}

FUnknown* ObjectConverter::convert(FUnknown*, const char8*) {
    return nullptr;
}

void ObjectConverter::addPendingConverter(IObjectConverter* converter) {
    if (!converter) return;
    converter->addRef();
    PendingList& list = pendingConverters();
    std::lock_guard<std::mutex> guard(list.lock);
    list.converters.push_back(converter);
}

void ObjectConverter::takePendingConverters(TakeConverter take, void* context) {
    std::vector<IObjectConverter*> taken;
    {
        PendingList& list = pendingConverters();
        std::lock_guard<std::mutex> guard(list.lock);
        taken.swap(list.converters);
    }
    for (IObjectConverter* converter : taken) {
        if (take)
            take(context, converter);
        else
            converter->release();
    }
}

int32 ObjectConverter::countPendingConverters() {
    PendingList& list = pendingConverters();
    std::lock_guard<std::mutex> guard(list.lock);
    return static_cast<int32>(list.converters.size());
}
