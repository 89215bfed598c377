// `ProjectFilterRegistry`: the project import and export filters (other programs' project files
// turned into a project, or a project written in another program's form). It keeps two lists,
// import filters and export filters, each entry with its name and, for import filters, the file
// type it reads; both are iterated in registry order. The application object makes the one
// registry of the program and shuts it down.
//
// No filter component exists yet: the registry starts empty, every import by name answers
// false, and the lists only grow through `addImportFilter` / `addExportFilter`. The live flag is
// kept for the filters that behave differently in the live product. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

#include <vector>

class FFileType;
class FNPath;

// One filter of the registry.
class IProjectFilter {
public:
    virtual ~IProjectFilter() = default;
    virtual const String& getName() const = 0;
    // The file type an import filter reads; null for export filters.
    virtual const FFileType* getFileType() const = 0;
    // Reads path (null: the filter asks for the file) into a new project in projectFolder (may be
    // null); false when nothing was imported.
    virtual bool runImport(const FNPath* path, const FNPath* projectFolder) = 0;
};

class ProjectFilterRegistry : public FObject {
public:
    FOBJECT_TYPE(ProjectFilterRegistry, FObject)

    ProjectFilterRegistry() = default;
    ProjectFilterRegistry(const ProjectFilterRegistry&) = delete;
    ProjectFilterRegistry& operator=(const ProjectFilterRegistry&) = delete;
    ~ProjectFilterRegistry() override;

    // Takes the filter over (deleted by shutdown or the destructor); null is refused.
    bool addImportFilter(IProjectFilter* filter);
    bool addExportFilter(IProjectFilter* filter);

    int32 countImportFilters() const { return int32(importFilters.size()); }
    int32 countExportFilters() const { return int32(exportFilters.size()); }
    // Null out of range.
    IProjectFilter* getImportFilter(int32 index) const;
    IProjectFilter* getExportFilter(int32 index) const;
    // The file types of the import filters in registry order (null entries for filters without
    // one), position for position with the import filters.
    std::vector<const FFileType*> getImportFileTypes() const;

    // Runs the import filter of that name (exact comparison); false when there is none or it
    // imported nothing.
    bool runImport(const char16* name, const FNPath* path, const FNPath* projectFolder);

    void setLive(bool on) { live = on; }
    bool isLive() const { return live; }

    // Drops every filter; the registry is empty afterwards.
    void shutdown();

private:
    std::vector<IProjectFilter*> importFilters;
    std::vector<IProjectFilter*> exportFilters;
    bool live = false;
};
