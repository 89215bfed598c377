/*
 * Both lists hold raw pointers that the registry owns from a successful add until `shutdown`
 * deletes them, so pointers handed out by the getters dangle after that.
 */
#include "sequencer/audio/projectfilterregistry.h"

ProjectFilterRegistry::~ProjectFilterRegistry() {
    shutdown();
}

bool ProjectFilterRegistry::addImportFilter(IProjectFilter* filter) {
    if (!filter) return false;
    // Nothing checks for duplicates, and every entry is deleted on its own, so a filter may be
    // added only once and to one list.
    importFilters.push_back(filter);
    return true;
}

bool ProjectFilterRegistry::addExportFilter(IProjectFilter* filter) {
    if (!filter) return false;
    exportFilters.push_back(filter);
    return true;
}

IProjectFilter* ProjectFilterRegistry::getImportFilter(int32 index) const {
    // With two filters, 0 and 1 pass; -1 is rejected before the cast could turn it into a huge
    // index.
    return index >= 0 && index < countImportFilters() ? importFilters[size_t(index)] : nullptr;
}

IProjectFilter* ProjectFilterRegistry::getExportFilter(int32 index) const {
    return index >= 0 && index < countExportFilters() ? exportFilters[size_t(index)] : nullptr;
}

std::vector<const FFileType*> ProjectFilterRegistry::getImportFileTypes() const {
    std::vector<const FFileType*> types;
    types.reserve(importFilters.size());
    for (IProjectFilter* filter : importFilters) types.push_back(filter->getFileType());
    return types;
}

bool ProjectFilterRegistry::runImport(const char16* name, const FNPath* path, const FNPath* projectFolder) {
    if (!name) return false;
    // The first filter with a matching name decides: if it returns false, later ones of that name
    // are not tried.
    for (IProjectFilter* filter : importFilters)
        if (filter->getName() == ConstString(name)) return filter->runImport(path, projectFolder);
    return false;
}

void ProjectFilterRegistry::shutdown() {
    for (IProjectFilter* filter : importFilters) delete filter;
    for (IProjectFilter* filter : exportFilters) delete filter;
    // Emptying the lists lets the destructor call this again after an explicit shutdown without
    // deleting twice.
    importFilters.clear();
    exportFilters.clear();
}
