#include "sequencer/ui/skin/uidescriptionreader.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/ffilesystem.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/xml/fxmlentities.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uielement.h"
#include "sequencer/ui/skin/uiresourceelements.h"
#include "sequencer/ui/skin/uischemeelement.h"
#include "sequencer/ui/skin/uiskintags.h"
#include "sequencer/ui/skin/uiwizard.h"

#include <string>

namespace {

// The longest reference body (between ampersand and semicolon) script text decoding looks at,
// as the XML reader's own text normalisation does.
constexpr int32 kMaxScriptReferenceBody = 9;

bool isScriptBlank(char8 c) {
    return c == ' ' || c == '\t';
}

bool isScriptBreak(char8 c) {
    return c == '\r' || c == '\n';
}

// Whether a section-level variant's condition holds: without a skin manager every variant does.
bool variantHolds(const UIElement& variant, void* context) {
    auto* wizard = static_cast<UIWizard*>(context);
    if (!wizard) return true;
    const std::string condition = variant.getName().text8();
    return wizard->evaluateCondition(condition.c_str(), nullptr);
}

} // namespace

UIDescriptionReader::UIDescriptionReader(FStream* stream, FFileSystem* source)
    : FXmlReader(stream), description(new UIDescription) {
    if (source) description->setSource(source, nullptr);
    if (skinLoaderOptions & kSkinKeepComments) setFlags(getFlags() | kDeliverComments);
}

UIDescriptionReader::UIDescriptionReader(const char8* text, int32 length)
    : FXmlReader(nullptr), description(new UIDescription) {
    // The reader's reference is the only one on the stream over the caller's text.
    auto* stream = new FMemoryStream(const_cast<char8*>(text ? text : ""), text && length > 0 ? length : 0);
    setStream(stream);
    stream->release();
    if (skinLoaderOptions & kSkinKeepComments) setFlags(getFlags() | kDeliverComments);
}

UIDescriptionReader::~UIDescriptionReader() {
    if (description) description->release();
}

bool UIDescriptionReader::parse(UIWizard* context) {
    section = kTopLevel;
    container = nullptr;
    skippingContent = false;
    pendingComment = nullptr;
    return FXmlReader::parse(context);
}

UIDescription* UIDescriptionReader::takeDescription(bool prepare) {
    UIDescription* taken = description;
    description = nullptr;
    if (taken && prepare) taken->prepareTemplates();
    return taken;
}

bool UIDescriptionReader::readContent(bool skip, void* context) {
    if (!skip) return FXmlReader::parse(context);
    const bool was = skippingContent;
    skippingContent = true;
    const bool result = skipElement();
    skippingContent = was;
    return result;
}

bool UIDescriptionReader::startElement(const char8* name, CmContainer* attributes, bool empty,
                                       void* context) {
    // Any tag ends a comment whose last chunk never came (one that filled its chunks exactly).
    pendingComment = nullptr;
    if (skippingContent || isSkipping()) return empty || skipElement();

    UIElement* element = nullptr;
    const int32 kind = UISkinTags::findKind(name);
    if (kind >= 0) element = UIElement::createForKind(kind);
    if (element) {
        // The reader's attribute objects are lent to the list for the element to read.
        UIAttributeList list;
        list.setOwnership(CmContainer::kNotOwning);
        for (int32 i = 0; attributes && i < attributes->count(); i++) list.add(attributes->at(i));
        element->readAttributes(list);
        list.removeAll();
        if (!element->isValid()) {
            delete element;
            element = nullptr;
        }
    }
    if (!element) return empty || readContent(true, context);

    // Variants of the top level, resources, scheme and definitions are decided here; inside
    // templates they are content like any other, and the header and scripts do not allow them.
    if (element->getKind() == UIElement::kVariant &&
        (section == kTopLevel || section == kResourcesSection || section == kSchemeSection ||
         section == kDefinitionsSection))
        return readVariant(element, empty, context);

    const int32 oldSection = section;
    UIElement* const oldContainer = container;
    if (!place(element)) {
        delete element;
        setError(kUnexpectedTag);
        return false;
    }
    bool result = true;
    if (!empty) {
        container = element;
        // The content of a section the mask leaves out is passed over; an element that was not
        // kept reads its content as the container all the same, and drops it with itself.
        const bool skip = section != kTopLevel && !(section & sectionMask);
        result = readContent(skip, context);
    }
    // Elements that were not kept go with their content.
    if (element && !element->getParent()) delete element;
    section = oldSection;
    container = oldContainer;
    return result;
}

bool UIDescriptionReader::readVariant(UIElement* variant, bool empty, void* context) {
    const bool holds = variantHolds(*variant, context);
    delete variant;
    if (empty) return true;
    return readContent(!holds, context);
}

bool UIDescriptionReader::place(UIElement*& element) {
    UISkinElement& root = description->getRoot();
    const int32 kind = element->getKind();
    // What the section does not keep is destroyed after its content was read with it.
    auto consume = [&element]() {
        delete element;
        element = nullptr;
        return true;
    };
    switch (section) {
    case kTopLevel:
        switch (kind) {
        case UIElement::kSkin:
        case UIElement::kTemplates:
            return consume();
        case UIElement::kHeader:
            section = kHeaderSection;
            return consume();
        case UIElement::kResources:
            section = kResourcesSection;
            return consume();
        case UIElement::kScheme:
            section = kSchemeSection;
            return consume();
        case UIElement::kScripts:
            section = kScriptsSection;
            return consume();
        case UIElement::kDefinitions:
            section = kDefinitionsSection;
            return consume();
        case UIElement::kCustomSettings:
        case UIElement::kWindowComposer:
        case UIElement::kTagList:
            section = kResourcesSection;
            if (sectionMask & kResourcesSection) root.getResources()->addChildOrdered(element);
            return true;
        case UIElement::kTemplate:
            section = kTemplatesSection;
            if (sectionMask & kTemplatesSection) root.getTemplates()->addChildOrdered(element);
            return true;
        default:
            return false;
        }
    case kHeaderSection:
        switch (kind) {
        case UIElement::kInfo:
        case UIElement::kInclude:
        case UIElement::kBitmap:
        case UIElement::kTranslations:
            root.getHeader()->addChild(element);
            return true;
        default:
            return false;
        }
    case kResourcesSection:
        switch (kind) {
        case UIElement::kBitmap:
        case UIElement::kFilmStrip:
        case UIElement::kDBitmap:
        case UIElement::kSection:
            if (container)
                container->addChild(element);
            else
                root.getResources()->addChildOrdered(element);
            return true;
        case UIElement::kBitmapCollection:
        case UIElement::kPropertyCollection:
        case UIElement::kCursor:
        case UIElement::kAnimation:
        case UIElement::kBitmapFont:
        case UIElement::kPreset:
        case UIElement::kSurface:
        case UIElement::kCustomSettings:
        case UIElement::kTagList:
            root.getResources()->addChildOrdered(element);
            return true;
        case UIElement::kProperty:
        case UIElement::kItem:
            if (container) container->addChild(element);
            return true;
        case UIElement::kCustomItem:
            if (container && container->getKind() == UIElement::kCustomSettings) container->addChild(element);
            return true;
        default:
            return false;
        }
    case kSchemeSection:
        switch (kind) {
        case UIElement::kCursor:
        case UIElement::kColor:
        case UIElement::kSize:
        case UIElement::kFont:
            root.getScheme()->addChild(element);
            return true;
        default:
            return false;
        }
    case kTemplatesSection:
        if (kind < UIElement::kRow || !container) return false;
        container->addChild(element);
        return true;
    case kScriptsSection:
        if (kind != UIElement::kScript) return false;
        root.getScripts()->addChild(element);
        return true;
    case kDefinitionsSection:
        if (kind != UIElement::kDefine) return false;
        root.getDefinitions()->addChild(element);
        return true;
    default:
        return false;
    }
}

bool UIDescriptionReader::endElement(const char8*, void*) {
    pendingComment = nullptr;
    if (section == kSchemeSection) {
        UScheme* scheme = UScheme::getDefaultScheme();
        if (scheme && description->hasSchemeEntries()) scheme->applySkinScheme(description->getScheme());
    } else if (section == kHeaderSection) {
        description->loadTranslations();
    }
    return true;
}

void UIDescriptionReader::characterData(const char8* text, int64 length, void*) {
    if (!container || container->getKind() != UIElement::kScript) return;
    if (length > 0 && text) {
        appendScriptText(*container, text, length);
        return;
    }
    // The end of a run of text: an unfinished reference stays as written, and the next run
    // starts afresh.
    if (textReferenceLength > 0) {
        textReference[textReferenceLength] = 0;
        static_cast<UIScriptElement*>(container)->appendText(textReference);
    }
    textReferenceLength = 0;
    textAtLineStart = true;
    textLastBreak = 0;
}

void UIDescriptionReader::appendScriptText(UIElement& element, const char8* text, int64 length) {
    auto& script = static_cast<UIScriptElement&>(element);
    int32 used = 0;
    // The decoded bytes go through the buffer, which is handed on whenever it is full; its last
    // byte is kept for the terminating zero.
    auto flush = [&]() {
        textBuffer[used] = 0;
        script.appendText(textBuffer);
        used = 0;
    };
    auto put = [&](char8 c) {
        textBuffer[used++] = c;
        if (used == kTextBufferSize - 1) flush();
    };
    auto feed = [&](auto& self, char8 c) -> void {
        if (textReferenceLength > 0) {
            if (c == ';') {
                uint8 byte = 0;
                if (decodeXmlReference(textReference + 1, textReferenceLength - 1, false, byte)) {
                    textReferenceLength = 0;
                    put(static_cast<char8>(byte));
                    return;
                }
            } else if (!isScriptBlank(c) && !isScriptBreak(c) &&
                       textReferenceLength - 1 < kMaxScriptReferenceBody) {
                textReference[textReferenceLength++] = c;
                return;
            }
            // Not a reference: the ampersand stays, the bytes after it are read again.
            char8 rest[sizeof textReference];
            const int32 restLength = textReferenceLength - 1;
            for (int32 i = 0; i < restLength; i++) rest[i] = textReference[i + 1];
            textReferenceLength = 0;
            put('&');
            for (int32 i = 0; i < restLength; i++) self(self, rest[i]);
            self(self, c);
            return;
        }
        if (isScriptBreak(c)) {
            // A break directly behind a break belongs to it (CR LF, LF CR and doubled breaks).
            if (textLastBreak) {
                textLastBreak = 0;
                return;
            }
            textLastBreak = c;
            textAtLineStart = true;
            put('\n');
            return;
        }
        textLastBreak = 0;
        if (textAtLineStart && isScriptBlank(c)) return;
        textAtLineStart = false;
        if (c == '&') {
            textReference[0] = c;
            textReferenceLength = 1;
            return;
        }
        put(c);
    };
    for (int64 i = 0; i < length; i++) feed(feed, text[i]);
    if (used > 0) flush();
}

void UIDescriptionReader::comment(const char8* text, void*, bool complete) {
    if (!text) return;
    if (pendingComment) {
        pendingComment->appendName(text);
        if (complete) pendingComment = nullptr;
        return;
    }
    UIElement* note = UIElement::createForKind(UIElement::kComment);
    if (!note) return;
    note->setName(text);
    UIElement* owner = container;
    if (!owner) {
        UISkinElement& root = description->getRoot();
        if (section == kResourcesSection)
            owner = root.getResources();
        else if (section == kSchemeSection)
            owner = root.getScheme();
        else
            owner = &root;
    }
    owner->addChild(note);
    if (!complete) pendingComment = note;
}
