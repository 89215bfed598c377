#include "sequencer/foundation/converters/ufilefilter.h"

#include "sequencer/foundation/files/ffiletype.h"

#include <vector>

namespace {

class FileFilterList {
public:
    FileFilterList() { filters.reserve(10); }
    ~FileFilterList() {
        for (CmObject* filter : filters) filter->release();
    }
    std::vector<CmObject*> filters;
};

FileFilterList& registeredFileFilters() {
    static FileFilterList list;
    return list;
}

} // namespace

void UFileFilter::registerFilter(CmObject* filter) {
    if (!filter) return;
    filter->addRef();
    registeredFileFilters().filters.push_back(filter);
}

UFileFilter* UFileFilter::findByFileType(const FFileType& fileType) {
    for (CmObject* entry : registeredFileFilters().filters) {
        if (!entry->isTypeOf("UFileFilter")) continue;
        auto* filter = static_cast<UFileFilter*>(entry);
        if (filter->getFileType().matches(fileType)) return filter;
    }
    return nullptr;
}

int32 UFileFilter::countFilters() {
    return static_cast<int32>(registeredFileFilters().filters.size());
}
