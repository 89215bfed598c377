// `NamedTool`: a tool that stands for a class of its own name, so that an edit controller (which
// keeps one tool per class) takes several of them. The name is not copied: a literal, say.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/ui/tools/window/gtool.h"

class NamedTool : public GTool {
public:
    NamedTool(const char8* name, const char16* title) : name(name), title(title) {}
    const char16* getTitle() override { return title; }
    const char8* getCommandName() override { return name; }
    const char8* getClassName() const override { return name; }
    bool isA(const char8* other) const override { return isTypeOf(other, false); }
    bool isTypeOf(const char8* other, bool checkBases = true) const override {
        return FObject::classNameIs(other, name) || GTool::isTypeOf(other, checkBases);
    }
    const char8* name;
    const char16* title;
};
