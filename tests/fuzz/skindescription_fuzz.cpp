// Skin files as a skin pack brings them: the input is read by the skin description reader four
// times, with all sections and with the header only, without a skin manager (every variant
// holds) and with one that defines some conditions. After a read that succeeds the tree must
// hold only sections under its root, every element must name its parent, and the description's
// lookups of the names the text mentions must answer without failing; its templates are
// prepared, and the resource objects of those names are built from the tree. A failed read must
// say why.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/layout/ucustomviewsettings.h"
#include "sequencer/ui/layout/uviewlistview.h"
#include "sequencer/ui/skin/uicontrolelements.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uidescriptionreader.h"
#include "sequencer/ui/skin/uielement.h"
#include "sequencer/ui/skin/uiresourceelements.h"
#include "sequencer/ui/skin/uiskintags.h"
#include "sequencer/ui/skin/uitaglist.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Every element below element names its parent; answers how many there are.
int64 checkTree(const UIElement& element, int32 depth) {
    if (depth > FXmlReader::kMaxDepth + 2) fuzz::fail("the tree is deeper than the text may nest");
    int64 count = 0;
    for (int32 i = 0; i < element.countChildren(); i++) {
        const UIElement* child = element.getChild(i);
        if (!child || child->getParent() != &element) fuzz::fail("a child does not name its parent");
        count += 1 + checkTree(*child, depth + 1);
    }
    return count;
}

// Every view list's description as the view factory reads it: only its "item" children become
// items, and their sizes stay within what the list can add up.
void readViewLists(const UIElement& element) {
    for (int32 i = 0; i < element.countChildren(); i++) {
        const UIElement* child = element.getChild(i);
        if (child->getKind() == UIElement::kViewList) {
            UViewListDescription* list =
                UViewListDescription::create(static_cast<const UIViewListElement&>(*child));
            if (list) {
                if (list->items.size() > static_cast<size_t>(child->countChildren()))
                    fuzz::fail("a view list has more items than children");
                for (const UViewListItem* item : list->items)
                    for (int32 size : {item->minSize, item->maxSize, item->defaultSize})
                        if (size < -1 || size > (1 << 20)) fuzz::fail("a view-list size is out of bounds");
                list->release();
            }
        }
        readViewLists(*child);
    }
}

void lookUp(UIDescription& description, const std::string& name) {
    const char8* text = name.c_str();
    description.findTemplate(text);
    int32 value = 0;
    description.findDefine(text, value);
    description.findResource(0, text);
    description.findBitmapElement(text);
    UColor colour;
    description.findColor(text, colour);
    String header;
    description.getHeaderText(text, header);
    // The objects resource elements describe, built from the tree alone (there are no files).
    description.findBitmap(text, 0);
    description.findBitmapCollection(text);
    description.findPropertyCollection(text);
    description.findBitmapFont(text);
    if (UTagList* tags = description.findTagList(text)) tags->release();
    if (UCustomViewSettings* settings = description.findCustomSettings(text)) settings->release();
    if (CmObject* animation = description.createAnimation(text, nullptr, nullptr)) animation->release();
}

void readOnce(const std::string& bytes, int32 mask, UIWizard* context) {
    UIDescriptionReader reader(bytes.data(), static_cast<int32>(bytes.size()));
    reader.setSectionMask(mask);
    const bool ok = reader.parse(context);
    if (!ok && reader.getError() == FXmlReader::kNoError) fuzz::fail("a failed read names no error");
    UIDescription* description = reader.takeDescription(ok);
    if (!description) fuzz::fail("the reader gave no description");
    if (reader.takeDescription(false)) fuzz::fail("the description was handed out twice");
    UISkinElement& root = description->getRoot();
    checkTree(root, 0);
    readViewLists(root);
    if (ok) {
        for (int32 i = 0; i < root.countChildren(); i++) {
            const int32 kind = root.getChild(i)->getKind();
            if (kind != UIElement::kHeader && kind != UIElement::kResources && kind != UIElement::kScheme &&
                kind != UIElement::kTemplates && kind != UIElement::kScripts &&
                kind != UIElement::kDefinitions && kind != UIElement::kComment)
                fuzz::fail("an element other than a section stands under the root");
        }
        if (mask == UIDescriptionReader::kHeaderSection &&
            (root.getTemplates()->countChildren() || root.getResources()->countChildren()))
            fuzz::fail("a header-only read kept templates or resources");
        for (const std::string& name : fuzz::nameValuesIn(bytes)) lookUp(*description, name);
    }
    description->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    UIWizard context;
    context.addCondition("WINDOWS");
    context.addCondition("LEGACY_FONTS");
    for (int32 mask :
         {int32(UIDescriptionReader::kAllSections), int32(UIDescriptionReader::kHeaderSection)}) {
        readOnce(bytes, mask, nullptr);
        readOnce(bytes, mask, &context);
    }
    return 0;
}
