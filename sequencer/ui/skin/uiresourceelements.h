// The header, resource and structure elements of a skin description: the root "skin" with its
// six sections ("header", "resources", "scheme", "templates", "scripts", "definitions"),
// "comment", "info", "include" with its kind "translations", "res" (a resource naming a file)
// with its kinds "cursor" and "preset" (and the bitmaps of uibitmapelement.h), "animation" and
// "script".
//
// Owned by their parent element. Main thread.
#pragma once

#include "sequencer/base/values/frect.h"
#include "sequencer/ui/skin/uielement.h"

#include <string>

class UIScript;
class CmObject;
class FFileSystem;
class UCursor;
class UIAttributeList;
struct UIKeyword;

// A file name as skin files write it: UTF-8, with "/" or "\" between folders, in the program's
// form, where every "/" became "\". A null text or one that is not UTF-8 gives an empty name.
void readSkinFileName(const char8* text, String& out);

// "res" (kind 7): the base of the resources that name a file of the skin.
class UIResElement : public UIKindElement<UIResElement, UIElement::kRes, UIElement> {
public:
    explicit UIResElement(const char16* name = nullptr, const char16* path = nullptr);
    ~UIResElement() override;

    void readAttributes(const UIAttributeList& attributes) override;
    // Valid when "path" is set.
    bool isValid() const override;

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
class UISkinElement : public UIKindElement<UISkinElement, UIElement::kSkin, UIElement> {
public:
    // The description that owns the tree.
    UIDescription* getDescription() const override { return description; }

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
class UIScriptElement : public UIKindElement<UIScriptElement, UIElement::kScript, UIElement> {
public:
    // Replaces the source.
    void setText(const char8* text) override;
    // The source; never null.
    const char8* getText() const override { return source.c_str(); }

    // Appends to the source (the reader hands over the character data in chunks).
    void appendText(const char8* text);

    ~UIScriptElement() override;
    // The script compiled on the global UI script context on first request (borrowed), kept until
    // the text changes; null while there is no such context (always in the program) or when the
    // source does not compile.
    UIScript* getCompiled(const char8* sourceName);

private:
    void dropCompiled();

    std::string source;
    UIScript* compiled = nullptr;
};

// "comment" (kind 1): the comment's text is kept in the name ("comment").
class UICommentElement : public UIKindElement<UICommentElement, UIElement::kComment, UIElement> {
public:
    explicit UICommentElement(const char16* text = nullptr) : UIKindElement(text) {}

    void readAttributes(const UIAttributeList& attributes) override;
};

// "header" (kind 3).
class UIHeaderElement : public UIKindElement<UIHeaderElement, UIElement::kHeader, UIElement> {};

// "info" (kind 4): a name/value text about the skin in its header ("Skin-Name", "Author").
class UIInfoElement : public UIKindElement<UIInfoElement, UIElement::kInfo, UIElement> {
public:
    explicit UIInfoElement(const char16* name = nullptr, const char16* value = nullptr);
    ~UIInfoElement() override;

    void readAttributes(const UIAttributeList& attributes) override;

    const String& getValue() const { return *value; }

private:
    String* value;
};

// "include" (kind 5): another skin file read into this description; the file ("file", a skin
// file name as `readSkinFileName` reads it) is kept in the name, and "condition" says when it
// counts.
class UIIncludeElement : public UIKindElement<UIIncludeElement, UIElement::kInclude, UIElement> {
public:
    UIIncludeElement();
    ~UIIncludeElement() override;

    void readAttributes(const UIAttributeList& attributes) override;

    // The name, in the program's form.
    const String& getFile() const { return getName(); }
    const String& getCondition() const { return *condition; }

private:
    String* condition;
};

// "resources" (kind 6).
class UIResourcesElement : public UIKindElement<UIResourcesElement, UIElement::kResources, UIElement> {};

// "cursor" (kind 14): a mouse cursor read from the skin file "path", a cursor file or an image
// whose "hotspot" ("x,y") is the hot spot. Reading again drops the built cursor when the path
// text or the hot spot changes (the raw path text is compared with the stored one, so a path
// written with "/" is always taken as changed); the hot spot changes only when it reads.
class UICursorElement : public UIKindElement<UICursorElement, UIElement::kCursor, UIResElement> {
public:
    explicit UICursorElement(const char16* name = nullptr, const char16* path = nullptr);
    ~UICursorElement() override;

    void readAttributes(const UIAttributeList& attributes) override;

    const FPoint& getHotspot() const { return hotspot; }
    // The built cursor (borrowed); null until built.
    UCursor* getCursor() const { return cursor; }
    // Builds the cursor once from the file read through files (the skin's file system): as a
    // cursor file when its type says so, else as an image with the hot spot. Nothing is done
    // without files or when a cursor is built already. Answers whether the element has one.
    bool build(FFileSystem* files);

private:
    UCursor* cursor = nullptr;
    FPoint hotspot;
};

// "animation" (kind 15): keeps a copy of all its attributes (the animation reads "bitmap" and
// the others itself) and its "mode" flags.
class UIAnimationElement : public UIKindElement<UIAnimationElement, UIElement::kAnimation, UIElement> {
public:
    // "once" 0, "repeat" 1, "forward" 16, "backward" 32, "interrupt" 64, "done-draw-nothing"
    // 512, "done-draw-disable" 256: the play mode in bits 0 to 3, the direction options in bits
    // 4 to 7.
    static const UIKeyword kModeWords[];

    UIAnimationElement() = default;
    ~UIAnimationElement() override;

    void readAttributes(const UIAttributeList& attributes) override;

    int16 getMode() const { return mode; }
    // The tag's attributes as read (borrowed); null until read.
    const UIAttributeList* getAttributes() const { return kept; }

private:
    int16 mode = 0;
    UIAttributeList* kept = nullptr;
};

// The flags of an animation "mode" text.
int32 parseAnimationMode(const char8* text);

// "preset" (kind 20): a preset file of the skin ("path"), an attribute tree stored under the
// root element named by "data" and "Preset" (data "Compressor": "CompressorPreset") that holds
// the preset object as "Preset"; "flags" "temporary" marks one that is not kept.
class UIPresetElement : public UIKindElement<UIPresetElement, UIElement::kPreset, UIResElement> {
public:
    // "temporary" 1.
    static const UIKeyword kFlagWords[];
    enum Flags : int32 { kTemporary = 1 };
    // The largest preset file read; a larger one is passed over.
    static constexpr int64 kMaxFileSize = 4 * 1024 * 1024;

    void readAttributes(const UIAttributeList& attributes) override;

    int32 getFlags() const { return flags; }
    bool isTemporary() const { return (flags & kTemporary) != 0; }

    // The preset object of the file read through files (one reference for the caller): a file
    // of at most kMaxFileSize bytes, read as the attribute tree of the expected root element,
    // whose "Preset" object is a `CmObject`. Null without files, for a missing, too large or
    // unreadable file and for anything else stored as "Preset".
    CmObject* loadPreset(FFileSystem* files) const;

private:
    int32 flags = 0;
};

// "translations" (kind 27): a translation file of the skin ("file", kept in the name).
class UITranslationsElement
    : public UIKindElement<UITranslationsElement, UIElement::kTranslations, UIIncludeElement> {
public:
    // The largest translation file read; a larger one is passed over.
    static constexpr int64 kMaxFileSize = 8 * 1024 * 1024;

    // The bytes of the file read through files into out; false (out empty) without files, for a
    // missing, empty or too large file and when reading fails.
    bool readFile(FFileSystem* files, std::string& out) const;
};

// "scripts" (kind 28).
class UIScriptsElement : public UIKindElement<UIScriptsElement, UIElement::kScripts, UIElement> {};

// "definitions" (kind 30).
class UIDefinitionsElement : public UIKindElement<UIDefinitionsElement, UIElement::kDefinitions, UIElement> {
};

// "templates" (kind 34).
class UITemplatesElement : public UIKindElement<UITemplatesElement, UIElement::kTemplates, UIElement> {};
