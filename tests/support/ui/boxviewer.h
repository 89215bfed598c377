// `BoxViewer`: a viewer of coloured boxes for the viewer and manipulator tests. Each `Box` is an
// object with a rectangle in the viewer's coordinates; the viewer finds boxes under a point and
// inside a rect, gives their rects (a drag pack's: the selected boxes together), records the moves of direct
// manipulators, what it was told about selection changes and focus, and every action that reached it as
// "Interpret" (category, name and the points and flags the drop and line actions carry), answering a test's
// value. Main (test) thread only.
#pragma once

#include "sequencer/base/values/frect.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/tools/gselection.h"
#include "sequencer/ui/tools/window/gviewer.h"
#include "sequencer/win/urect.h"
#include "tests/support/ui/selectedrects.h"

#include <algorithm>
#include <string>
#include <vector>

class Box : public CmObject {
public:
    explicit Box(const FRect& rect) : rect(rect) {}
    CmObject* clone() const override { return new Box(rect); }
    FRect rect;
};

class BoxViewer : public GViewer {
public:
    // What an "Interpret" message carried.
    struct Heard {
        std::string category;
        std::string name;
        UPoint first;  // "Origin" or "Start"
        UPoint second; // "Destination" or "End"
        bool lightCopy = false;
    };

    // The modifier keys as the controller reports them.
    static constexpr int32 kShiftHeld = 1;
    static constexpr int32 kAltHeld = 2;
    static constexpr int32 kControlHeld = 4;

    explicit BoxViewer(const FRect& frame) : GViewer(URect(frame)) {}
    ~BoxViewer() override {
        for (Box* box : boxes) box->release();
    }

    Box* addBox(const FRect& rect) {
        boxes.push_back(new Box(rect));
        return boxes.back();
    }

    int32 handleMessage(FMessage* message) override {
        const std::string id = message->getID();
        if (id == GViewer::kManipulatorFinished) ++finished;
        if (id != GAction::kInterpretMessage) return GViewer::handleMessage(message);
        auto* action = static_cast<GAction*>(message->getObject(GAction::kActionAttribute));
        if (!action) return 0;
        Heard heard;
        heard.category = action->getCategory().text8();
        heard.name = action->getName().text8();
        const char8* firstKey = heard.name == "LineManipulation" ? "Start" : GViewer::kOriginAttribute;
        const char8* secondKey = heard.name == "LineManipulation" ? "End" : GViewer::kDestinationAttribute;
        if (auto* point = static_cast<UPoint*>(action->getObject(firstKey))) heard.first = *point;
        if (auto* point = static_cast<UPoint*>(action->getObject(secondKey))) heard.second = *point;
        heard.lightCopy = action->getInt(GViewer::kLightCopy) != 0;
        actions.push_back(heard);
        return answer;
    }

    bool collectObjectsInRect(const URect& rect, CmContainer& list) override {
        const FRect& r = rect.rect;
        const FRect band(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                         std::max(r.top, r.bottom));
        bool any = false;
        for (Box* box : boxes)
            if (box->rect.left <= band.right && band.left <= box->rect.right &&
                box->rect.top <= band.bottom && band.top <= box->rect.bottom) {
                list.add(box);
                any = true;
            }
        return any;
    }
    // A drag pack's rect is that of the selected boxes together.
    bool getObjectRect(CmObject* object, URect& rect) override {
        if (object && object->isTypeOf("UDragPack")) return selectedObjectsRect(*this, rect);
        for (Box* box : boxes)
            if (box == object) {
                rect.rect = box->rect;
                return true;
            }
        return false;
    }
    CmObject* findObjectAt(const UPoint& where) override {
        for (Box* box : boxes)
            if (where.x >= box->rect.left && where.x < box->rect.right && where.y >= box->rect.top &&
                where.y < box->rect.bottom)
                return box;
        return nullptr;
    }
    bool moveDirect(GManipulator*, const UPoint& where) override {
        moves.push_back(where);
        return true;
    }
    bool beginSelectionChange(GSelection*) override {
        ++selectionBegins;
        return false;
    }
    bool endSelectionChange(GSelection*) override {
        ++selectionEnds;
        return false;
    }
    bool focusObject(CmObject* object, bool state) override {
        focused.push_back(object);
        focusState = state;
        return true;
    }

    std::vector<Box*> boxes;
    std::vector<Heard> actions;
    std::vector<UPoint> moves;
    std::vector<CmObject*> focused;
    bool focusState = true;
    int32 answer = 1;
    int32 finished = 0;
    int32 selectionBegins = 0;
    int32 selectionEnds = 0;
};
