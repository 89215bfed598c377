/*
 * Builds the element trees of the built-in skin in code. Every helper comes down to element(),
 * which allocates one UIViewElement, and the more specific ones then set the properties their view
 * class reads. The caller gets a raw pointer and either hands it to a parent's addView or returns
 * it as a template. Values are bound by name only, so nothing here touches a controller.
 */
#include "sequencer/app/live/skin/liveskinelements.h"

#include "sequencer/base/values/frect.h"
#include "sequencer/ui/controls/buttons/utextbutton.h"
#include "sequencer/ui/skin/uiviewclasses.h"
#include "sequencer/ui/skin/uiviewelement.h"

namespace liveskin {

UIViewElement* element(const char8* viewClass, const char8* name, Box box, uint32 attach) {
    // FRect takes edges where Box holds a size: {10, 44, 250, 20} becomes left 10, top 44, right
    // 260, bottom 64.
    return new UIViewElement(viewClass, name,
                             FRect(box.left, box.top, box.left + box.width, box.top + box.height), attach);
}

UIViewElement* group(const char8* name, Box box, uint32 attach) {
    return element("View", name, box, attach);
}

UIViewElement* frame(const char8* name, const char8* style, Box box, uint32 attach) {
    // The class name must stay equal to LiveSkin::kFrameClass, under which the frame's factory is
    // registered.
    UIViewElement* made = element("LiveFrame", name, box, attach);
    made->setProperty("frame", style);
    return made;
}

UIViewElement* label(const char8* title, Box box, uint32 attach) {
    // No name, because a name would double as that of a bound value.
    UIViewElement* made = element("Label", nullptr, box, attach);
    made->setProperty("title", title);
    return made;
}

UIViewElement* button(const char8* value, const char8* title, Box box, uint32 attach) {
    // The value's name becomes the element's name; a caller that needs the two to differ sets the
    // "value" property afterwards, as the record panel's "Choose..." button does.
    UIViewElement* made = element("TextButton", value, box, attach);
    made->setProperty("title", title);
    return made;
}

UIViewElement* toggleButton(const char8* value, const char8* title, Box box, uint32 attach) {
    UIViewElement* made = button(value, title, box, attach);
    // The style is a number here, while timeField passes a keyword under the same property name.
    made->setProperty("style", static_cast<int32>(UTextButton::kToggle));
    return made;
}

UIViewElement* checkBox(const char8* value, const char8* title, Box box, uint32 attach) {
    UIViewElement* made = element("CheckBox", value, box, attach);
    made->setProperty("title", title);
    return made;
}

UIViewElement* valueText(const char8* value, Box box, uint32 attach) {
    return element("ValueText", value, box, attach);
}

UIViewElement* textEdit(const char8* value, Box box, uint32 attach) {
    return element("TextEdit", value, box, attach);
}

UIViewElement* timeField(const char8* value, Box box, uint32 attach) {
    UIViewElement* made = element(UIViewClasses::kTimeControlClass, value, box, attach);
    // The row's label names the field: no caption of its own.
    made->setProperty("style", "no-title");
    return made;
}

UIViewElement* valueBox(const char8* value, Box box, uint32 attach) {
    return element("ValueBox", value, box, attach);
}

UIViewElement* optionMenu(const char8* value, Box box, uint32 attach) {
    return element("OptionMenu", value, box, attach);
}

UIViewElement* switchOn(const char8* value, Box box, uint32 attach) {
    // The caller adds the pages in the order of the value: with "showOpenDocView", 0 shows the
    // first child and 1 the second.
    return element("Switch", value, box, attach);
}

void addLabelledField(UIViewElement& parent, const char8* title, const char8* value, Field kind, int32 top,
                      int32 labelWidth, int32 fieldWidth, int32 left) {
    constexpr int32 kRowHeight = 20;
    parent.addView(label(title, {left, top, labelWidth, kRowHeight}));
    // The gap of 6 follows the label: left 10 and labelWidth 130 put the field at 146, where the
    // record panel also lines up its "Project Folder" button.
    const Box field{left + labelWidth + 6, top, fieldWidth, kRowHeight};
    // A new Field kind needs its own case, else its row gets a label and no field.
    switch (kind) {
    case Field::kTyped:
        parent.addView(textEdit(value, field));
        return;
    case Field::kChosen:
        parent.addView(optionMenu(value, field));
        return;
    case Field::kTime:
        parent.addView(timeField(value, field));
        return;
    case Field::kStepped:
        parent.addView(valueBox(value, field));
        return;
    case Field::kShown:
        parent.addView(valueText(value, field));
        return;
    }
}

} // namespace liveskin
