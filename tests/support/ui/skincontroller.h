// A controller for skin tests: it publishes values by name, answers the conditions it is given,
// holds child controllers by name (reached through its object lookup, as the skin's "a/b" paths
// and "controller" elements do) and notes every condition it was asked. With namesViews set it
// builds every "view" element it is asked for itself, as a plain view named by the name it was
// asked with (the element's name, its variables substituted).
#pragma once

#include "sequencer/base/values/frect.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/uview.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class SkinTestController : public FController {
public:
    ~SkinTestController() override {
        for (auto& [name, value] : values) value->release();
    }

    // Takes the caller's reference.
    UValue* publish(const char8* name, UValue* value) {
        if (UValue* old = values[name]) old->release();
        values[name] = value;
        return value;
    }
    void defineCondition(const char8* name) { conditions.insert(name); }
    // A new child controller under that name, held by this one.
    SkinTestController* addChild(const char8* name) {
        auto* child = new SkinTestController;
        setObject(static_cast<FObject*>(child), name, true);
        child->release();
        return child;
    }

    UValue* findValue(const char8* name) override {
        const auto found = values.find(name);
        return found == values.end() ? FController::findValue(name) : found->second;
    }
    bool checkCondition(const char8* name) override {
        asked.push_back(name);
        return conditions.count(name) != 0;
    }

    UView* createView(const char8* name, UIViewElement* element) override {
        if (makeView && name)
            if (UView* made = makeView(name, element)) return made;
        if (!namesViews || !element || !name) return FController::createView(name, element);
        const String text(name);
        return new UView(URect(element->getSizeRect()), text.text16());
    }

    std::vector<std::string> asked;
    bool namesViews = false;
    // Asked first for every view the builder offers: a view (one reference for the builder), or
    // null to go on as without it. The views a component's controller makes for its elements.
    std::function<UView*(const char8* name, UIViewElement* element)> makeView;

private:
    std::map<std::string, UValue*> values;
    std::set<std::string> conditions;
};
