// A viewer for driving the edit functions in model tests: it shows a project with a selection the
// test fills, works in an active context, and finds each event's context in a table the test
// gives (the active context for events not in it). It keeps what it is given with references,
// and counts the selection's change notices.
#pragma once

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/ui/tools/gselection.h"
#include "sequencer/ui/tools/ieditviewer.h"
#include "tests/support/ui/selectionnotices.h"

#include <map>
#include <type_traits>

class TestViewer : public CmObject, public IEditViewer {
public:
    // An empty event selection.
    explicit TestViewer(CmObject* document = nullptr, MContext* active = nullptr) {
        setDocument(document);
        setActiveContext(active);
        useSelection(new GSelectionList(this));
    }
    ~TestViewer() override {
        if (selectionWatched) selectionWatched->removeDependent(&notices);
        for (auto& entry : contexts) entry.second->release();
        hold(selectionWatched, nullptr);
        hold(document, nullptr);
        hold(activeContext, nullptr);
        hold(shownObject, nullptr);
        hold(currentObject, nullptr);
    }
    TestViewer(const TestViewer&) = delete;
    TestViewer& operator=(const TestViewer&) = delete;
    CmObject* clone() const override { return nullptr; }

    GSelection* getSelection() override { return selectionWatched; }
    CmObject* getDocument() const override { return document; }
    void setDocument(CmObject* object) { hold(document, object); }
    CmObject* getActiveContext() const override { return activeContext; }
    void setActiveContext(CmObject* context) { hold(activeContext, context); }
    CmObject* getShownObject() const override { return shownObject; }
    void setShownObject(CmObject* object) { hold(shownObject, object); }
    CmObject* getCurrentObject() const override { return currentObject; }
    void setCurrentObject(CmObject* object) { hold(currentObject, object); }

    // Takes over the caller's reference to selection (null: a viewer without selection).
    void useSelection(GSelection* selection) {
        if (selectionWatched) selectionWatched->removeDependent(&notices);
        hold(selectionWatched, selection);
        // The notices reach dependents through the process's update handler; a test that runs
        // first finds none yet.
        UpdateHandler::instance(true);
        if (selection) {
            selection->addDependent(&notices);
            selection->release();
        }
    }
    // A range selection from start to end (seconds).
    PRangeSelection* useRange(double start, double end) {
        auto* range = new PRangeSelection(start, end);
        useSelection(range);
        return range;
    }
    void select(MEvent* event) {
        if (GSelection* selection = getSelection()) selection->add(event);
    }
    // The event's context from now on (a reference is taken).
    void place(MEvent* event, MContext* context) {
        context->addRef();
        auto found = contexts.find(event);
        if (found != contexts.end()) found->second->release();
        contexts[event] = context;
    }

    CmObject* findContext(CmObject* object, int32 flags) override {
        lastLookupFlags = flags;
        auto found = contexts.find(object);
        return found != contexts.end() ? found->second : getActiveContext();
    }

    SelectionNotices notices;
    int32 lastLookupFlags = -1;

private:
    template <typename T> static void hold(T*& slot, std::type_identity_t<T>* object) {
        if (slot == object) return;
        if (object) object->addRef();
        T* old = slot;
        slot = object;
        if (old) old->release();
    }

    std::map<CmObject*, MContext*> contexts;
    GSelection* selectionWatched = nullptr;
    CmObject* document = nullptr;
    CmObject* activeContext = nullptr;
    CmObject* shownObject = nullptr;
    CmObject* currentObject = nullptr;
};
