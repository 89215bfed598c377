// The header, resource and structure elements of a skin description: the root "skin" with its
// six sections ("header", "resources", "scheme", "templates", "scripts", "definitions"),
// "comment", "info", "include" with its kind "translations", "res" (a resource naming a file)
// with its kinds "cursor" and "preset" (and the bitmaps of uibitmapelement.h), "animation" and
// "script".
//
// Owned by their parent element. Main thread.
#pragma once

#include "sequencer/ui/skin/uielement.h"
#include <string>

class UIAttributeList;

// "res" (kind 7): the base of the resources that name a file of the skin.
class UIResElement : public UIElement {
public:
    explicit UIResElement(const char16* name = nullptr, const char16* path = nullptr);
    ~UIResElement() override;

    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    // Valid when "path" is set.
    bool isValid() const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kRes; }
    bool isKindOf(int32 kind) const override { return kind == kRes || UIElement::isKindOf(kind); }

    // The file of the resource ("path"), relative to the skin's files.
    const String& getPath() const { return *path; }
    void setPath(const char16* text);
    void setPath(const char8* text);

private:
    String* path;
};

// "skin" (kind 2): the root of a description. Its children are the six sections, each found
// by its exact kind the first time it is asked for and then kept; a section the tree lacks is
// made empty and appended, so asking for one never fails.
class UISkinElement : public UIElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    // The description that owns the tree.
    UIDescription* getDescription() const override { return description; }
    UIElement* createInstance() const override;
    int32 getKind() const override { return kSkin; }
    bool isKindOf(int32 kind) const override { return kind == kSkin || UIElement::isKindOf(kind); }

    // Not owned; the description sets itself.
    void setDescription(UIDescription* owner) { description = owner; }

    // The sections; never null.
    UIElement* getHeader() { return getSection(kHeaderSection); }
    UIElement* getResources() { return getSection(kResourcesSection); }
    UIElement* getScheme() { return getSection(kSchemeSection); }
    UIElement* getTemplates() { return getSection(kTemplatesSection); }
    UIElement* getScripts() { return getSection(kScriptsSection); }
    UIElement* getDefinitions() { return getSection(kDefinitionsSection); }

private:
    enum Section {
        kHeaderSection,
        kResourcesSection,
        kSchemeSection,
        kTemplatesSection,
        kScriptsSection,
        kDefinitionsSection,
        kSectionCount
    };
    UIElement* getSection(Section section);

    UIDescription* description = nullptr;
    UIElement* sections[kSectionCount] = {};
};

// "script" (kind 29): a script of the skin, whose text content is its source.
class UIScriptElement : public UIElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    // Replaces the source.
    void setText(const char8* text) override;
    // The source; never null.
    const char8* getText() const override { return source.c_str(); }
    UIElement* createInstance() const override;
    int32 getKind() const override { return kScript; }
    bool isKindOf(int32 kind) const override { return kind == kScript || UIElement::isKindOf(kind); }

    // Appends to the source (the reader hands over the character data in pieces).
    void appendText(const char8* text);

private:
    std::string source;
};

// "comment" (kind 1).
class UICommentElement : public UIElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kComment; }
    bool isKindOf(int32 kind) const override { return kind == kComment || UIElement::isKindOf(kind); }
};

// "header" (kind 3).
class UIHeaderElement : public UIElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kHeader; }
    bool isKindOf(int32 kind) const override { return kind == kHeader || UIElement::isKindOf(kind); }
};

// "info" (kind 4).
class UIInfoElement : public UIElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kInfo; }
    bool isKindOf(int32 kind) const override { return kind == kInfo || UIElement::isKindOf(kind); }
};

// "include" (kind 5).
class UIIncludeElement : public UIElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kInclude; }
    bool isKindOf(int32 kind) const override { return kind == kInclude || UIElement::isKindOf(kind); }
};

// "resources" (kind 6).
class UIResourcesElement : public UIElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kResources; }
    bool isKindOf(int32 kind) const override { return kind == kResources || UIElement::isKindOf(kind); }
};

// "cursor" (kind 14).
class UICursorElement : public UIResElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kCursor; }
    bool isKindOf(int32 kind) const override { return kind == kCursor || UIResElement::isKindOf(kind); }
};

// "animation" (kind 15).
class UIAnimationElement : public UIElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kAnimation; }
    bool isKindOf(int32 kind) const override { return kind == kAnimation || UIElement::isKindOf(kind); }
};

// "preset" (kind 20).
class UIPresetElement : public UIResElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kPreset; }
    bool isKindOf(int32 kind) const override { return kind == kPreset || UIResElement::isKindOf(kind); }
};

// "translations" (kind 27).
class UITranslationsElement : public UIIncludeElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kTranslations; }
    bool isKindOf(int32 kind) const override {
        return kind == kTranslations || UIIncludeElement::isKindOf(kind);
    }
};

// "scripts" (kind 28).
class UIScriptsElement : public UIElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kScripts; }
    bool isKindOf(int32 kind) const override { return kind == kScripts || UIElement::isKindOf(kind); }
};

// "definitions" (kind 30).
class UIDefinitionsElement : public UIElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kDefinitions; }
    bool isKindOf(int32 kind) const override { return kind == kDefinitions || UIElement::isKindOf(kind); }
};

// "templates" (kind 34).
class UITemplatesElement : public UIElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kTemplates; }
    bool isKindOf(int32 kind) const override { return kind == kTemplates || UIElement::isKindOf(kind); }
};
