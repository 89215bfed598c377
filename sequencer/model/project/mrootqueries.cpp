// The project root's queries about the project as a whole (event extent, name, document, window,
// contexts) and its utilities for tracks (unique names, track classes).
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/edit/events/meventfilter.h"
#include "sequencer/model/edit/events/meventobject.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/window/core/idesktopwindows.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const FFileType* gDocumentFileType = nullptr;
ITrackClassFactory* gTrackClassFactory = nullptr;

// The start of the search for the first event: the longest project.
constexpr double kNoStart = MRoot::kMaxLength;
// What fitLengthToEvents adds after the last event.
constexpr double kFitMargin = 10.0;

// 'PATH' read as a little-endian int32.
constexpr int32 kPathAttribute = int32('P') | int32('A') << 8 | int32('T') << 16 | int32('H') << 24;

// Walks the events of node through a read accessor: tracks are entered through their child
// context, every other event the filter accepts is measured.
void measureEvents(MDataNode* node, MContext* context, MEventFilter* filter, bool wantEnd, double& result) {
    if (!node) return;
    MAccessor* reader = node->newAccessor(MDataNode::kRead);
    if (!reader) return;
    reader->first();
    while (MEvent* event = reader->next()) {
        if (filter && !filter->accepts(event)) continue;
        if (event->isTrack()) {
            if (MDataNode* content = event->getDataNode()) {
                auto* child = new MContext(context, event);
                measureEvents(content, child, filter, wantEnd, result);
                child->release();
            }
            continue;
        }
        if (wantEnd) {
            const double end =
                event->isPointEvent() ? context->getEventStart(event) : context->getEventEnd(event);
            if (end > result) result = end;
        } else {
            const double start = context->getEventStart(event);
            if (start < result) result = start;
        }
    }
    reader->release();
}

// A name the file can take in its own folder: not empty, no separator of any platform form, not
// one of the folder names "." and "..".
bool isPlainFileName(const std::u16string& name) {
    if (name.empty() || name == u"." || name == u"..") return false;
    return name.find_first_of(u"/\\") == std::u16string::npos;
}

class ClassNameFilter : public MEventFilter {
public:
    explicit ClassNameFilter(const char8* name) : name(name) {}
    bool accepts(MEvent* event) override {
        return event && FObject::classNameIs(event->getClassName(), name);
    }

private:
    const char8* name;
};

} // namespace

void MRoot::setDocumentFileType(const FFileType* type) {
    gDocumentFileType = type;
}

void MRoot::setTrackClassFactory(ITrackClassFactory* factory) {
    gTrackClassFactory = factory;
}

// Event extent

double MRoot::getLastEventEnd(MEventFilter* filter) {
    double result = 0.0;
    auto* context = new MContext(this);
    measureEvents(getContentNode(), context, filter, true, result);
    context->release();
    return result;
}

double MRoot::getFirstEventStart(MEventFilter* filter) {
    double result = kNoStart;
    auto* context = new MContext(this);
    measureEvents(getContentNode(), context, filter, false, result);
    context->release();
    return result == kNoStart ? 0.0 : result;
}

void MRoot::fitLengthToEvents() {
    const double end = getLastEventEnd(nullptr);
    if (end > getLength()) setLength(end + kFitMargin);
}

// Name and document

const char16* MRoot::getName() const {
    if (!owner) return nullptr;
    const FNPath* file = owner->getFilePath();
    if (!file) {
        const char16* title = owner->getTitle();
        if (title && *title)
            nameText.assign(title);
        else
            nameText.assign(FTranslator::instance()->translate(u"Untitled"));
        return nameText.text16();
    }
    FNPath path(*file);
    if (gDocumentFileType && path.getFileType().matches(*gDocumentFileType))
        path.getNameWithoutExtension(nameText, false);
    else
        nameText.assign(path.getName());
    return nameText.text16();
}

void MRoot::setName(const char16* name) {
    renameProject(name);
}

bool MRoot::renameProject(const char16* name) {
    if (!owner || !name) return false;
    const FNPath* file = owner->getFilePath();
    if (!file) {
        owner->setTitle(name);
        return true;
    }
    // The text may come from outside (scripting, the event interface): it may only name a file
    // beside the current one.
    std::u16string text = name;
    if (!isPlainFileName(text)) return false;
    // The file keeps its extension: a text with another one has it replaced, a text without one
    // gets it appended.
    const String& fileName = file->getName();
    const int32 start = file->findExtensionStart(false);
    if (start > 0 && start < fileName.length()) {
        const std::u16string extension = std::u16string(fileName.text16()).substr(size_t(start));
        const size_t dot = text.rfind(u'.');
        if (dot == std::u16string::npos)
            text += u"." + extension;
        else if (text.compare(dot + 1, std::u16string::npos, extension) != 0)
            text = text.substr(0, dot) + u"." + extension;
    }
    if (!isPlainFileName(text)) return false;
    // A plain name renames inside the file's own folder.
    FNPath path(*file);
    if (!FNFileSystem::instance()->rename(&path, text.c_str())) return false;
    owner->filePathChanged(path);
    return true;
}

bool MRoot::getTitle(String& out) const {
    const char16* title = owner ? owner->getTitle() : nullptr;
    if (!title) return false;
    out.assign(title);
    return true;
}

const FNPath* MRoot::getDocumentPath() const {
    if (owner) return owner->getFilePath();
    FIntIDAttribute* entry = findAttribute(kPathAttribute);
    CmObject* object = entry ? entry->getObject() : nullptr;
    return object ? castToFNPath(object) : nullptr;
}

FUnknown* MRoot::getProjectWindow() const {
    CmObject* model = owner ? owner->getModelObject() : nullptr;
    IDesktopWindows* windows = model ? IDesktopWindows::instance() : nullptr;
    return windows ? windows->findWindowByModel("UWindow", model) : nullptr;
}

FUnknown* MRoot::createTrackClass(const char8* name) const {
    if (!name) return nullptr;
    if (gTrackClassFactory) return gTrackClassFactory->createTrackClass(name);
    return FComponentRegistry::instance().createInstance(nullptr, "Track Class", ConstString(name));
}

CmObject* MRoot::getNamedObject(const char8*) const {
    return nullptr;
}

// Contexts

MEditContext* MRoot::getEventContext(MEvent* event, bool useEditContext) {
    if (!event) return nullptr;
    if (useEditContext) {
        CmArray existing;
        if (MEditContext::collectByObject(event, existing)) {
            auto* first = static_cast<MEditContext*>(existing.at(0));
            first->addRef();
            return first;
        }
    }
    const bool placed = event->getParentNode() != nullptr || event == this;
    if (!placed && !event->isTrack()) return nullptr;
    MEditContext* context = MEditContext::findByNode(getContentNode());
    if (context)
        context->addRef();
    else
        context = new MEditContext(this);
    if (!placed) {
        auto* child = new MEditContext(context, event);
        context->release();
        return child;
    }
    // The containers from the event upward, up to the first event that lies in no node.
    std::vector<MEvent*> chain;
    for (MEvent* step = event; step && step->getParentNode();) {
        chain.push_back(step);
        step = step->getParentNode()->getPrimaryUser();
        // A container that holds itself would never end the chain.
        if (chain.size() > 4096) break;
    }
    for (size_t i = chain.size(); i-- > 0;) {
        auto* child = new MEditContext(context, chain[i]);
        context->release();
        context = child;
    }
    return context;
}

MEditContext* MRoot::getNodeContext(MDataNode* node, bool useEditContext) {
    if (!node) return nullptr;
    if (useEditContext)
        if (MEditContext* existing = MEditContext::findByNode(node)) {
            existing->addRef();
            return existing;
        }
    return getEventContext(node->getPrimaryUser(), useEditContext);
}

MContext* MRoot::getContext(FUnknown* object) {
    MEvent* event = object ? eventOfInterface(object) : this;
    return event ? getEventContext(event, false) : nullptr;
}

// Tracks

void MRoot::makeUniqueTrackName(MTrackEvent* track) {
    if (!track) return;
    ClassNameFilter filter(track->getClassName());
    std::vector<MEvent*> all;
    collectProjectEvents(all);
    std::vector<MEvent*> same;
    for (MEvent* event : all)
        if (filter.accepts(event)) same.push_back(event);
    const std::u16string base = track->getName() ? track->getName() : u"";
    for (int64 counter = int64(same.size()) + 1;; ++counter) {
        char digits[24];
        std::snprintf(digits, sizeof digits, " %02lld", static_cast<long long>(counter));
        std::u16string candidate = base;
        for (const char* c = digits; *c; ++c) candidate += char16(*c);
        bool taken = false;
        for (MEvent* other : same) {
            const char16* name = other != track ? other->getName() : nullptr;
            if (name && candidate == name) {
                taken = true;
                break;
            }
        }
        if (!taken) {
            track->setName(candidate.c_str());
            return;
        }
    }
}

void MRoot::setTrackFilter(bool on, const std::vector<MTrackEvent*>& tracks) {
    // Every event of the project, the time and marker tracks outside the track list included,
    // so that no mark of an earlier filter stays behind.
    std::vector<MEvent*> events;
    collectProjectEvents(events);
    for (MEvent* event : events)
        if (MDataNode* content = event->getDataNode()) content->setNodeFlags(kFilteredNode, false);
    const bool changed = ((stateFlags & kTrackFilterActive) != 0) != on;
    stateFlags = on ? (stateFlags | kTrackFilterActive) : (stateFlags & ~kTrackFilterActive);
    if (on)
        for (MTrackEvent* track : tracks)
            if (MDataNode* node = track ? track->getDataNode() : nullptr)
                node->setNodeFlags(kFilteredNode, true);
    if (changed || on) MTrack::resetLoopRanges("MAudioTrack");
}
