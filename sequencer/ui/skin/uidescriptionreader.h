// `UIDescriptionReader`: reads the XML text of one skin file into a new `UIDescription`. Every
// start tag is looked up in the skin's tag table; the element made for it reads its attributes,
// is tested for validity and is placed by the section it stands in (header, resources, scheme,
// templates, scripts, definitions). Unknown tags, tags without an element class and invalid
// elements are dropped with their whole content; an element the section does not allow stops
// the read with "Unexpected Tag!" and the line it was found on. Section-level "variant" elements
// are decided while reading when a skin manager is given as context (without one every variant
// holds); those inside templates stay in the tree for the view builder.
//
// Script text is kept with its line breaks, without the blanks at the start of its lines, and
// with character references decoded; it is decoded chunk by chunk through a fixed buffer.
// Comments become "comment" elements only while the skin loader option to keep them is set.
//
// One reader per file; it owns the description until `takeDescription` hands it out. Main
// thread.
#pragma once

#include "sequencer/foundation/xml/fxmlreader.h"

class FFileSystem;
class UIDescription;
class UIElement;
class UIWizard;

class UIDescriptionReader : public FXmlReader {
public:
    // The sections and their bits in the section mask.
    enum Section : int32 {
        kTopLevel = 0,
        kHeaderSection = 1,
        kResourcesSection = 2,
        kSchemeSection = 4,
        kTemplatesSection = 8,
        kScriptsSection = 16,
        kDefinitionsSection = 32,
        kAllSections = 255
    };
    // Room for the decoded text of one chunk of script text.
    static constexpr int32 kTextBufferSize = 4100;

    // A reader over an open stream (one reference is held); the description gets source (may be
    // null) as its file system, with no path.
    UIDescriptionReader(FStream* stream, FFileSystem* source);
    // A reader over length bytes of text (copied); the description has no file system.
    UIDescriptionReader(const char8* text, int32 length);
    ~UIDescriptionReader() override;
    UIDescriptionReader(const UIDescriptionReader&) = delete;
    UIDescriptionReader& operator=(const UIDescriptionReader&) = delete;

    // The sections whose content is read (kAllSections at construction); set before parsing.
    // Validation of a skin pack reads the header only.
    void setSectionMask(int32 mask) { sectionMask = mask; }
    int32 getSectionMask() const { return sectionMask; }

    // Reads the whole text. context (may be null) decides the conditions of section-level
    // variants. False on malformed XML or a misplaced element: getError, getErrorText and
    // formatLine say what and where.
    bool parse(UIWizard* context);
    // Hands the description to the caller (with the reader's reference), after preparing its
    // templates when prepare is set; null when it was handed out before.
    UIDescription* takeDescription(bool prepare);
    // The description being read, still the reader's; null once taken.
    UIDescription* getDescription() const { return description; }

    bool startElement(const char8* name, CmContainer* attributes, bool empty, void* context) override;
    bool endElement(const char8* name, void* context) override;
    void characterData(const char8* text, int64 length, void* context) override;
    void comment(const char8* text, void* context, bool complete) override;

private:
    // Attaches the new element by the current section: true when it is attached or consumed
    // (then element may have become null), false when the section does not allow it.
    bool place(UIElement*& element);
    // The variant rule: reads the content of a section-level "variant" in the current section
    // and container, skipped when its condition is false.
    bool readVariant(UIElement* variant, bool empty, void* context);
    // Reads the content of the element just placed, or passes over it.
    bool readContent(bool skip, void* context);
    // Decodes one chunk of script text into the buffer and appends it to the script element.
    void appendScriptText(UIElement& script, const char8* text, int64 length);

    UIDescription* description = nullptr;
    int32 sectionMask = kAllSections;
    int32 section = kTopLevel;
    UIElement* container = nullptr;
    bool skippingContent = false;
    UIElement* pendingComment = nullptr;
    // The script text decoder's state between chunks: at a line's start (blanks are dropped), a
    // line break seen whose partner may still follow, and an unfinished character reference.
    bool textAtLineStart = true;
    char8 textLastBreak = 0;
    int32 textReferenceLength = 0;
    char8 textReference[12] = {};
    char8 textBuffer[kTextBufferSize] = {};
};
