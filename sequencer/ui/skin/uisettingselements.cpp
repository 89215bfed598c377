#include "sequencer/ui/skin/uisettingselements.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uiskintext.h"
#include "sequencer/ui/skin/uiviewelement.h"

namespace {

const UIKeyword kCustomSettingsStyleWords[] = {{"grouping", UICustomSettingsElement::kGrouping},
                                               {"reorder", UICustomSettingsElement::kReorder},
                                               {"sizewindow", UICustomSettingsElement::kSizeWindow},
                                               {"extended", UICustomSettingsElement::kExtended},
                                               {"nomenu", UICustomSettingsElement::kNoMenu},
                                               {"vertical", UICustomSettingsElement::kVertical},
                                               {nullptr, 0}};

const UIKeyword kCustomItemStyleWords[] = {
    {"fixed", UICustomItemElement::kFixed},       {"hidden", UICustomItemElement::kHidden},
    {"variant", UICustomItemElement::kVariant},   {"sizable", UICustomItemElement::kSizable},
    {"floating", UICustomItemElement::kFloating}, {nullptr, 0}};

const UIKeyword kColumnsStyleWords[] = {
    {"move", UIColumnsElement::kMove},           {"size", UIColumnsElement::kSize},
    {"translate", UIColumnsElement::kTranslate}, {"sort", UIColumnsElement::kSort},
    {"hideable", UIColumnsElement::kHideable},   {nullptr, 0}};

const UIKeyword kColumnCellWords[] = {
    {"text", UIColumnElement::kTextCell},         {"counter", UIColumnElement::kCounterCell},
    {"checkbox", UIColumnElement::kCheckBoxCell}, {"checkmark", UIColumnElement::kCheckMarkCell},
    {"bitmap", UIColumnElement::kBitmapCell},     {nullptr, 0}};

const UIKeyword kColumnFlagWords[] = {
    {"edit", UIColumnElement::kEditable}, {"doubleclick", UIColumnElement::kDoubleClick}, {nullptr, 0}};

const UIKeyword kValueTypeWords[] = {{"bool", UIValueDefineElement::kBoolValue},
                                     {"int", UIValueDefineElement::kIntValue},
                                     {"scroll", UIValueDefineElement::kScrollValue},
                                     {nullptr, 0}};

const UIKeyword kValueScopeWords[] = {{"global", UIValueDefineElement::kGlobalScope},
                                      {"local", UIValueDefineElement::kLocalScope},
                                      {nullptr, 0}};

void assignSettingText(String& field, const char8* text) {
    field = text ? text : "";
}

} // namespace

UICustomSettingsElement::UICustomSettingsElement() : title(new String), category(new String) {}

UICustomSettingsElement::~UICustomSettingsElement() {
    delete title;
    delete category;
}

void UICustomSettingsElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
    readTitleAttribute(*title, attributes);
    style = attributes.getFlags32("style", kCustomSettingsStyleWords);
    assignSettingText(*category, attributes.getValue("category"));
}

UICustomItemElement::UICustomItemElement()
    : title(new String), group(new String), condition(new String), command(new String),
      alternative(new String), controller(new String), family(new String) {}

UICustomItemElement::~UICustomItemElement() {
    delete title;
    delete group;
    delete condition;
    delete command;
    delete alternative;
    delete controller;
    delete family;
}

void UICustomItemElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
    readTitleAttribute(*title, attributes);
    style = attributes.getFlags32("style", kCustomItemStyleWords);
    assignSettingText(*group, attributes.getValue("group"));
    assignSettingText(*condition, attributes.getValue("condition"));
    assignSettingText(*command, attributes.getValue("command"));
    assignSettingText(*alternative, attributes.getValue("alternative"));
    assignSettingText(*controller, attributes.getValue("controller"));
    assignSettingText(*family, attributes.getValue("family"));
    shortcut = UKeyCode();
    if (const char8* text = attributes.getValue("shortcut")) {
        // The 8-bit skin text is in the system code page.
        String wide(text);
        if (wide.toWideString(0)) shortcut.fromString(wide.text16());
    }
}

UIColumnsElement::UIColumnsElement() : autosave(new String) {}

UIColumnsElement::~UIColumnsElement() {
    delete autosave;
}

void UIColumnsElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
    style = attributes.getFlags32("style", kColumnsStyleWords);
    assignSettingText(*autosave, attributes.getValue("autosave"));
}

UIColumnElement::UIColumnElement() : title(new String), tip(new String) {}

UIColumnElement::~UIColumnElement() {
    delete title;
    delete tip;
}

void UIColumnElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
    readTitleAttribute(*title, attributes);
    justification = parseJustification(attributes.getValue("just"), 1);
    width = static_cast<int32>(attributes.getDecimal("width", width));
    minWidth = static_cast<int32>(attributes.getDecimal("minwidth", minWidth));
    const char16* translatedTip = translateSkinText(attributes.getValue("tip"));
    *tip = translatedTip ? translatedTip : u"";
    if (const char8* text = attributes.getValue("style"))
        style = parseEnumWord(text, kColumnCellWords) |
                static_cast<int32>(parseFlagWords(text, kColumnFlagWords));
    if (const char8* text = attributes.getValue("disable"))
        disabled = static_cast<int32>(parseFlagWords(text, kColumnsStyleWords));
    // A bitmap column's data names the bitmap its cells show.
    if ((style & 0xFF & kBitmapCell) != 0)
        if (const char8* bitmap = attributes.getValue("bitmap")) setData(bitmap);
}

UIWindowComposerElement::UIWindowComposerElement() : storageId(new String), controllerId(new String) {}

UIWindowComposerElement::~UIWindowComposerElement() {
    delete storageId;
    delete controllerId;
}

void UIWindowComposerElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
    assignSettingText(*storageId, attributes.getValue("storage-id"));
    assignSettingText(*controllerId, attributes.getValue("controller-id"));
}

UIValueDefineElement::UIValueDefineElement() : lookup(new String) {}

UIValueDefineElement::~UIValueDefineElement() {
    delete lookup;
}

void UIValueDefineElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
    type = parseEnumWord(attributes.getValue("type"), kValueTypeWords);
    scope = parseEnumWord(attributes.getValue("scope"), kValueScopeWords);
    minimum = attributes.getInt("min", minimum);
    maximum = attributes.getInt("max", maximum);
    setting = attributes.getInt("setting", setting);
    defaultValue = attributes.getInt("default", defaultValue);
    assignSettingText(*lookup, attributes.getValue("lookup"));
}
