#include "sequencer/ui/values/ivaluechangehandler.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<IValueChangeHandler*>& handlers() {
    static std::vector<IValueChangeHandler*> registered;
    return registered;
}

} // namespace

void addValueChangeHandler(IValueChangeHandler* handler) {
    auto& list = handlers();
    if (handler && std::find(list.begin(), list.end(), handler) == list.end()) list.push_back(handler);
}

void removeValueChangeHandler(IValueChangeHandler* handler) {
    auto& list = handlers();
    list.erase(std::remove(list.begin(), list.end(), handler), list.end());
}

int32 countValueChangeHandlers() {
    return int32(handlers().size());
}

bool dispatchValueChange(UValue* value) {
    auto& list = handlers();
    // By index, read again after every call: a handler may change the list while it is asked.
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->onValueChanged(value) != kResultOk) return false;
    }
    return true;
}
