/*
 * Answers lookups by name against one tree of elements and turns the elements found into live
 * objects such as bitmaps, cursors, collections, fonts and settings. The tree is filled by merge
 * and by the set and add methods; a lookup goes through findFirst or findOrdered to an element,
 * and collections and cursors, once built, stay with their element for the next request. What code
 * registers without an element is held in CodeResources beside the tree. setSource must supply a
 * file system before element cursors, translations or presets can load, as those steps are skipped
 * without one. Cursors given to addCursor can be found here only after registerCursors has made
 * them.
 */
#include "sequencer/ui/skin/uidescription.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/files/ffilesystem.h"
#include "sequencer/foundation/files/fpath.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/ubitmapcollection.h"
#include "sequencer/ui/graphics/bitmaps/ufilmstrip.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "sequencer/ui/layout/ucustomviewsettings.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/script/ublendanimation.h"
#include "sequencer/ui/script/ufilmstripanimation.h"
#include "sequencer/ui/script/uiscriptcontext.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uibitmapcollectionelement.h"
#include "sequencer/ui/skin/uibitmapelement.h"
#include "sequencer/ui/skin/uibitmapfontelement.h"
#include "sequencer/ui/skin/uicontrolelements.h"
#include "sequencer/ui/skin/uiresourceelements.h"
#include "sequencer/ui/skin/uischemeelement.h"
#include "sequencer/ui/skin/uisettingselements.h"
#include "sequencer/ui/skin/uitaglist.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The first child of the section of exactly that kind and name, in order.
UIElement* findFirst(const UIElement& section, int32 kind, const char8* name) {
    // Callers such as findDefine and findBitmapFont pass their name on unchecked and rely on this
    // test.
    if (!name) return nullptr;
    const ConstString key(name);
    for (int32 i = 0; i < section.countChildren(); i++) {
        UIElement* child = section.getChild(i);
        // isKindOf also accepts derived kinds, so the result may be of a more special class than
        // asked for. A caller that needs the exact kind compares getKind itself, as findColor
        // does.
        if (child->isKindOf(kind) && child->getName().compare(key) == 0) return child;
    }
    return nullptr;
}

// What the description needs of its elements' own fields, in one place.

// The value of a "define" element.
bool defineValue(const UIElement& element, int32& out) {
    // The cast is unchecked: the element must have been looked up as kDefine. The result is
    // constant, so that findDefine can end its condition with this call.
    out = static_cast<const UIDefineElement&>(element).getValue();
    return true;
}

// The value of a header "info" element.
bool infoValue(const UIElement& element, String& out) {
    out = static_cast<const UIInfoElement&>(element).getValue();
    return true;
}

// The condition of an "include" element; empty: always.
const String& includeCondition(const UIElement& element) {
    return static_cast<const UIIncludeElement&>(element).getCondition();
}

// The bitmap of a bitmap-family element, built on first request: file bitmaps through the
// description's file system, the others from the bitmaps they name.
UBitmap* buildBitmap(UIBitmapElement& element, const UIDescription& description, int32 flag) {
    // The file system is passed on untested and is null after setSource(nullptr).
    return element.build(description, description.getFileSystem(), flag);
}

// The cursor of a "cursor" element, built through the skin's file system on first request.
UCursor* buildCursor(UIElement& element, FFileSystem& files) {
    auto& cursor = static_cast<UICursorElement&>(element);
    // An element whose cursor is still null is built again on each request, so a load that gave
    // nothing is retried. The cursor stays with the element; callers here do not release it.
    if (!cursor.getCursor()) cursor.build(&files);
    return cursor.getCursor();
}

// The title of an "item" element as 16-bit text.
String itemTitle(const UIElement& element) {
    String title(static_cast<const UIItemElement&>(element).getTitle());
    // Only the local copy is widened; the element's own title is left as it was read.
    title.toWideString(0);
    return title;
}

// The condition of a "property" element; empty: always.
const String& propertyCondition(const UIElement& element) {
    return static_cast<const UIPropertyElement&>(element).getCondition();
}

// A path of the skin's file system from a file name as the elements keep it.
FPath* newSkinFilePath(const String& name) {
    return new FPath(name.text16(), FPath::kFile);
}

// The global skin manager when there is one, never made here.
UIWizard* globalWizard() {
    // Without a current one, the current answer is the global one.
    UIWizard* current = UIWizard::setCurrent(nullptr);
    UIWizard* global = UIWizard::current();
    // Put back before anything else runs: findPropertyCollection asks UIWizard::current() for its
    // conditions and would otherwise get the global manager from then on.
    UIWizard::setCurrent(current);
    return global;
}

// Whether the condition of an element holds for the skin manager; without one, or for an empty
// condition, it does.
bool conditionHolds(const String& condition, UIWizard* wizard) {
    if (condition.isEmpty() || !wizard) return true;
    // The local copy keeps the pointer valid for the whole evaluation.
    const std::string text = condition.text8();
    return wizard->evaluateCondition(text.c_str(), nullptr);
}

} // namespace

// Cursor entries own references to their objects, while the template pointers own nothing: those
// elements belong to the tree. An element that is deleted must therefore leave the template list
// first.
struct UIDescription::CodeResources {
    // Copying or moving an entry changes no reference count. addCursor takes the references for
    // file and bitmap, and ~CodeResources gives them back, so an entry must not be dropped from
    // the vector without releasing its pointers.
    struct Cursor {
        std::string name;
        FStream* file = nullptr;
        UBitmap* bitmap = nullptr;
        UPoint hotSpot;
        UCursor* cursor = nullptr; // made by registerCursors
    };
    std::vector<Cursor> cursors;
    // The view elements addTemplate took: templates although they are not "template" elements.
    std::vector<const UIElement*> templates;
    // Whether a section is in name order, checked again when its child count changed.
    struct Order {
        const UIElement* section = nullptr;
        // No section has -1 children, so the first lookup is sure to run the order check.
        int32 count = -1;
        bool sorted = false;
    };
    // Templates and resources have a record each, so that alternating lookups in the two do not
    // force a new check every time.
    mutable Order resourcesOrder;
    mutable Order templatesOrder;

    ~CodeResources() {
        // Any of the three pointers may be null: an entry can come with only a file or only a
        // bitmap, and has no cursor until registerCursors succeeds for it.
        for (Cursor& entry : cursors) {
            if (entry.file) entry.file->release();
            if (entry.bitmap) entry.bitmap->release();
            if (entry.cursor) entry.cursor->release();
        }
    }

    bool isCodeTemplate(const UIElement* element) const {
        // Compares addresses, not names, so another element of the same name does not pass as a
        // code template.
        return std::find(templates.begin(), templates.end(), element) != templates.end();
    }
};

// These three objects exist from here to the destructor, which is why the methods use them without
// a null test.
UIDescription::UIDescription() : root(new UISkinElement), path(new FPath), code(new CodeResources) {
    root->setDescription(this);
}

UIDescription::~UIDescription() {
    // The tree goes first, while the file system, the path and the code data still exist for its
    // elements.
    delete root;
    if (fileSystem) fileSystem->release();
    path->release();
    delete code;
}

void UIDescription::setSource(FFileSystem* newFileSystem, const FPath* newPath) {
    // The new reference is taken before the old one is released. When the same file system is set
    // again and this is its last holder, the count goes 1, 2, 1; in the other order it would reach
    // 0 and the object would be gone.
    if (newFileSystem) newFileSystem->addRef();
    if (fileSystem) fileSystem->release();
    fileSystem = newFileSystem;
    // The path object itself is kept and only its value replaced; a null path resets it to an
    // empty one.
    if (newPath)
        path->assign(*newPath);
    else
        path->assign(FPath());
}

// Consumes the other description: its elements move here and one reference to it is released.
// Entries already here win in the appended sections, because findFirst takes the first match: with
// a define "x" of 1 here and 2 there, findDefine gives 1 afterwards.
void UIDescription::merge(UIDescription* other) {
    // Merging with itself would never end, since each child removed from the front would be added
    // to the same section again. In both refused cases nothing is released.
    if (!other || other == this) return;
    UISkinElement& from = *other->root;
    auto moveAll = [](UIElement& source, UIElement& target, bool ordered) {
        // Taking index 0 until none is left keeps the source order. The child is detached before
        // it is added, so it never has two parents.
        while (source.countChildren() > 0) {
            UIElement* child = source.getChild(0);
            source.removeChild(child);
            if (ordered)
                target.addChildOrdered(child);
            else
                target.addChild(child);
        }
    };
    // Templates and resources are inserted by name because findOrdered may search them by name
    // order. The other sections are appended, which keeps the order findFirst depends on.
    moveAll(*from.getHeader(), *root->getHeader(), false);
    moveAll(*from.getTemplates(), *root->getTemplates(), true);
    moveAll(*from.getResources(), *root->getResources(), true);
    moveAll(*from.getScheme(), *root->getScheme(), false);
    moveAll(*from.getDefinitions(), *root->getDefinitions(), false);
    // Templates made in code stay templates here.
    for (const UIElement* element : other->code->templates) code->templates.push_back(element);
    // The elements now belong to this tree, so the other description must not keep pointers to
    // them if someone else still holds it after the release.
    other->code->templates.clear();
    other->release();
}

void UIDescription::prepareTemplates() {
    UIElement& templates = *root->getTemplates();
    for (int32 i = 0; i < templates.countChildren(); i++) {
        UIElement* child = templates.getChild(i);
        // Tests the exact kind: a view element of another kind that addTemplate took is a template
        // for findTemplate but is not prepared here.
        if (child->getKind() == UIElement::kTemplate) child->prepare();
    }
}

void UIDescription::runOnLoad() {
    // Scripting is off in the program: without the global script context there is no script.
    if (UIScript* script = findScript(kOnLoadScript)) script->run(nullptr);
}

UIElement& UIDescription::getHeader() const {
    return *root->getHeader();
}

UISchemeElement& UIDescription::getScheme() const {
    return *static_cast<UISchemeElement*>(root->getScheme());
}

UIElement& UIDescription::getResources() const {
    return *root->getResources();
}

bool UIDescription::hasSchemeEntries() const {
    return root->getScheme()->countChildren() > 0;
}

// Uses the search by name order only if the loader option is set and the section has proved to be
// sorted; otherwise it scans. A miss in a sorted section is final and is not followed by a scan.
UIElement* UIDescription::findOrdered(UIElement& section, int32 kind, const char8* name) const {
    if (!name) return nullptr;
    if (skinLoaderOptions & kSkinOrderedChildren) {
        CodeResources::Order& order =
            section.getKind() == UIElement::kTemplates ? code->templatesOrder : code->resourcesOrder;
        // Sections filled by the reader are in name order; one that code filled may not be.
        if (order.section != &section || order.count != section.countChildren()) {
            order.section = &section;
            order.count = section.countChildren();
            // Holds as it stands for a section with no child or one. Equal neighbours count as
            // sorted. For example "a", "b", "d" passes; when "c" is then appended, the count
            // changes from 3 to 4, the new check meets "d" before "c", and lookups fall back to
            // the scan.
            order.sorted = true;
            for (int32 i = 1; i < order.count && order.sorted; i++)
                order.sorted =
                    section.getChild(i - 1)->getName().compare(section.getChild(i)->getName()) <= 0;
        }
        if (order.sorted) return section.findChildOrdered(name, kind);
    }
    return findFirst(section, kind, name);
}

UIElement* UIDescription::findResource(int32 kind, const char8* name) const {
    return findOrdered(*root->getResources(), kind, name);
}

UIViewElement* UIDescription::findTemplate(const char8* name) const {
    // The kind is left open here and tested on the one element returned. If that is no template
    // the answer is null, even when a later child of the same name would be one.
    UIElement* element = findOrdered(*root->getTemplates(), UIElement::kUnknown, name);
    if (!element) return nullptr;
    // Makes the cast below valid: the code list holds only what addTemplate received as a
    // UIViewElement.
    if (element->getKind() == UIElement::kTemplate || code->isCodeTemplate(element))
        return static_cast<UIViewElement*>(element);
    return nullptr;
}

UIViewElement* UIDescription::addTemplate(UIViewElement* element) {
    // An element that has a parent already belongs to a tree and would end up with two owners.
    // When null is returned, the element remains the caller's; otherwise the section owns it.
    if (!element || element->getParent()) return nullptr;
    UIElement& templates = *root->getTemplates();
    const std::string name = element->getName().text8();
    // Runs until no element of the name is left, so duplicates go too and a later lookup can only
    // meet the new one. Pointers to the replaced elements become invalid.
    for (UIElement* previous = findFirst(templates, UIElement::kUnknown, name.c_str()); previous;
         previous = findFirst(templates, UIElement::kUnknown, name.c_str())) {
        templates.removeChild(previous);
        // Must come before the delete: a stale address left in the list could later match a
        // different element allocated at the same place.
        code->templates.erase(std::remove(code->templates.begin(), code->templates.end(), previous),
                              code->templates.end());
        delete previous;
    }
    // Inserting by name keeps the section in the order that findOrdered checks for.
    templates.addChildOrdered(element);
    // Without this record findTemplate would reject a view element whose kind is not kTemplate.
    code->templates.push_back(element);
    return element;
}

int32 UIDescription::countTemplates() const {
    return root->getTemplates()->countChildren();
}

bool UIDescription::findDefine(const char8* name, int32& value) const {
    const UIElement* define = findFirst(*root->getDefinitions(), UIElement::kDefine, name);
    // The value is left unchanged when there is no such define.
    return define && defineValue(*define, value);
}

void UIDescription::setDefine(const char8* name, int32 value) {
    if (!name) return;
    auto* define =
        static_cast<UIDefineElement*>(findFirst(*root->getDefinitions(), UIElement::kDefine, name));
    // An existing define is changed in place: setting "n" to 1 and then to 2 leaves one element
    // holding 2.
    if (!define) {
        define = new UIDefineElement;
        define->setName(name);
        root->getDefinitions()->addChild(define);
    }
    define->setValue(value);
}

bool UIDescription::findColor(const char8* name, UColor& out) const {
    if (!name) return false;
    const auto* entry =
        static_cast<const UIColorElement*>(findFirst(*root->getScheme(), UIElement::kColor, name));
    // The lookup lets derived kinds through, and this turns them away. The search does not go on
    // to a later entry, and out stays unchanged.
    if (!entry || entry->getKind() != UIElement::kColor) return false;
    out = entry->getColor();
    return true;
}

void UIDescription::setColor(const char8* name, const UColor& colour) {
    if (!name) return;
    auto* entry = static_cast<UIColorElement*>(findFirst(*root->getScheme(), UIElement::kColor, name));
    if (!entry) {
        // createEntry takes 16-bit text, so the name is converted through a String that lives
        // across the call.
        const String key(name);
        entry = static_cast<UIColorElement*>(getScheme().createEntry(UIElement::kColor, key.text16()));
    }
    entry->setColor(colour);
}

bool UIDescription::getHeaderText(const char8* name, String& out) const {
    if (!name) return false;
    const UIElement& header = *root->getHeader();
    // An "info" element wins over a bitmap of the same name. Without one, asking for
    // "Preview-Bitmap" gives the path of the header bitmap that getPreviewBitmap builds. If
    // neither exists, out is unchanged.
    if (const UIElement* info = findFirst(header, UIElement::kInfo, name)) {
        if (infoValue(*info, out)) return true;
    }
    if (const auto* bitmap = static_cast<const UIResElement*>(findFirst(header, UIElement::kBitmap, name))) {
        out = bitmap->getPath();
        return true;
    }
    return false;
}

UIBitmapElement* UIDescription::findBitmapElement(const char8* name) const {
    return static_cast<UIBitmapElement*>(findResource(UIElement::kBitmap, name));
}

UBitmap* UIDescription::findBitmap(const char8* name, int32 flag) const {
    // An empty name is refused before the search, or it would match the first bitmap element that
    // has no name.
    if (!name || !*name) return nullptr;
    UIBitmapElement* element = findBitmapElement(name);
    return element ? getBitmap(element, flag) : nullptr;
}

// The bitmap returned stays the element's; whoever keeps it takes a reference of their own, as
// buildCollection does.
UBitmap* UIDescription::getBitmap(UIBitmapElement* element, int32 flag) const {
    if (!element) return nullptr;
    return buildBitmap(*element, *this, flag);
}

UBitmap* UIDescription::getPreviewBitmap() const {
    auto* element =
        static_cast<UIBitmapElement*>(findFirst(*root->getHeader(), UIElement::kBitmap, "Preview-Bitmap"));
    return element ? getBitmap(element, 0) : nullptr;
}

UBitmapCollection* UIDescription::findBitmapCollection(const char8* name) const {
    auto* element = static_cast<UIBitmapCollectionElement*>(findResource(UIElement::kBitmapCollection, name));
    return element ? buildCollection(*element) : nullptr;
}

UBitmapCollection* UIDescription::buildCollection(UIBitmapCollectionElement& element) const {
    // Once built, the collection is returned as it is; children added to the element later do not
    // enter it.
    if (UBitmapCollection* built = element.getCollection()) return built;
    UBitmapCollection* collection = nullptr;
    for (int32 i = 0; i < element.countChildren(); i++) {
        UIElement* child = element.getChild(i);
        if (!child->isKindOf(UIElement::kBitmap)) continue;
        UBitmap* bitmap = getBitmap(static_cast<UIBitmapElement*>(child), 0);
        // A bitmap that cannot be built is left out and the rest still count. With three children
        // of which the second fails, the first creates the collection and the third is added to
        // it.
        if (!bitmap) continue;
        const std::string childName = child->getName().text8();
        // Each bitmap taken gets a reference of the collection's own.
        bitmap->addRef();
        if (!collection)
            collection = new UBitmapCollection(bitmap, childName.c_str());
        else
            collection->add(bitmap, childName.c_str());
    }
    // Nothing is stored in this case, so the next request tries again.
    if (!collection) return nullptr;
    element.setCollection(collection);
    // The creation reference is given up after the element has taken its own: the count goes 1, 2,
    // 1, and the collection lives on with the element.
    collection->release();
    return element.getCollection();
}

UPropertyCollection* UIDescription::findPropertyCollection(const char8* name) const {
    auto* element =
        static_cast<UIPropertyCollectionElement*>(findResource(UIElement::kPropertyCollection, name));
    if (!element) return nullptr;
    // Conditions are judged only while the collection is built; a later change of skin manager
    // does not alter a finished one. If no property passed, nothing was stored and the next
    // request judges them again.
    if (UPropertyCollection* built = element->getCollection()) return built;
    UPropertyCollection* collection = nullptr;
    for (int32 i = 0; i < element->countChildren(); i++) {
        const UIElement* child = element->getChild(i);
        // Asks the current skin manager, whereas collectIncludes asks the global one.
        if (!child->isKindOf(UIElement::kProperty) ||
            !conditionHolds(propertyCondition(*child), UIWizard::current()))
            continue;
        if (!collection) collection = new UPropertyCollection;
        collection->addProperty(child->getName().text16(),
                                static_cast<const UIPropertyElement*>(child)->getValue().text16());
    }
    if (!collection) return nullptr;
    // The element keeps it (one reference) and lets it go with itself.
    element->setCollection(collection);
    collection->release();
    return element->getCollection();
}

CmObject* UIDescription::createAnimation(const char8* name, UView* owner, CmObject* target) const {
    auto* element = static_cast<UIAnimationElement*>(findResource(UIElement::kAnimation, name));
    if (element) {
        const UIAttributeList* kept = element->getAttributes();
        // Without a kept list or a "bitmap" attribute the name stays null, and the built-in
        // animations below are tried.
        const char8* bitmapName = kept ? kept->getValue("bitmap") : nullptr;
        UBitmap* bitmap = bitmapName ? findBitmap(bitmapName, 0) : nullptr;
        // The type test is what makes the unchecked cast to UFilmStrip valid.
        if (bitmap && bitmap->isTypeOf("UFilmStrip", true)) {
            auto* animation = new UFilmStripAnimation(owner, static_cast<UFilmStrip*>(bitmap));
            // One mode value carries both settings: the low four bits are the play mode and the
            // next four the animation mode, passed on without shifting. 0x21 gives 0x01 here and
            // 0x20 below.
            animation->setPlayMode(element->getMode() & 0x0F);
            animation->setAnimationMode(element->getMode() & 0xF0);
            return animation;
        }
    }
    // Built-in names for an animated bitmap (the target) when no resource makes one.
    auto* bitmap = dynamic_cast<UBitmap*>(target);
    // Also reached when the resource exists but its bitmap is missing or is no film strip. The
    // target matters only on this path; null or an object that is no bitmap gives null.
    return bitmap ? createBitmapAnimation(name, owner, bitmap) : nullptr;
}

UCustomViewSettings* UIDescription::findCustomSettings(const char8* name) const {
    const auto* element = static_cast<const UICustomSettingsElement*>(
        findFirst(*root->getResources(), UIElement::kCustomSettings, name));
    if (!element) return nullptr;
    // Made anew on every call and not kept by the element, so the caller receives the creation
    // reference.
    auto* settings = new UCustomViewSettings(element->getName(), element->getTitle());
    settings->setStyle(element->getStyle());
    for (int32 i = 0; i < element->countChildren(); i++) {
        const UIElement* child = element->getChild(i);
        if (child->getKind() != UIElement::kCustomItem) continue;
        const auto& entry = static_cast<const UICustomItemElement&>(*child);
        auto* item = new UCustomSettingsItem(entry.getName(), entry.getTitle(), entry.getCondition(),
                                             entry.getStyle());
        // Controller and family are set only when they have text; otherwise the item keeps what
        // its constructor gave it.
        if (!entry.getController().isEmpty()) item->setController(entry.getController());
        if (!entry.getFamily().isEmpty()) item->setFamily(entry.getFamily());
        // The group is the first decimal number in the text, as every decimal attribute reads;
        // none counts as 0.
        const std::string group = entry.getGroup().text8();
        item->setGroup(static_cast<int32>(parseDecimalText(group.c_str())));
        item->setAlternative(entry.getAlternative());
        // A single style bit decides which of the two lists in the settings receives the item.
        if (entry.getStyle() & UICustomItemElement::kVariant)
            settings->addVariantItem(item);
        else
            settings->addItem(item);
    }
    settings->setComplete();
    return settings;
}

UBitmapFont* UIDescription::findBitmapFont(const char8* name) const {
    auto* element =
        static_cast<UIBitmapFontElement*>(findFirst(*root->getResources(), UIElement::kBitmapFont, name));
    return element ? element->build(*this, fileSystem) : nullptr;
}

UTagList* UIDescription::findTagList(const char8* name) const {
    const UIElement* element = findFirst(*root->getResources(), UIElement::kTagList, name);
    // Each call builds a new list, which the caller owns. Null can mean that the name is unknown
    // or that the element holds no items.
    return element ? tagListOfItems(*element) : nullptr;
}

UTagList* UIDescription::tagListOfItems(const UIElement& element) {
    UTagList* list = nullptr;
    for (int32 i = 0; i < element.countChildren(); i++) {
        const UIElement* item = element.getChild(i);
        // Only "item" itself: a "surface" is a kind of item but no entry.
        if (item->getKind() != UIElement::kItem) continue;
        if (!list) list = new UTagList;
        const std::string itemName = item->getName().text8();
        const std::string itemData = item->getData().text8();
        // The String returned by itemTitle lives only until the end of this call.
        list->add(itemName.c_str(), itemTitle(*item).text16(), itemData.c_str());
    }
    return list;
}

bool UIDescription::forgetBitmap(UBitmap* bitmap) {
    // Elements whose bitmap is not built yet hold null, so a null argument would match the first
    // of those.
    if (!bitmap) return false;
    UIElement& resources = *root->getResources();
    for (int32 i = 0; i < resources.countChildren(); i++) {
        UIElement* child = resources.getChild(i);
        if (!child->isKindOf(UIElement::kBitmap)) continue;
        auto* element = static_cast<UIBitmapElement*>(child);
        // Only direct children of the resources are compared; bitmaps inside a collection element
        // are not reached.
        if (element->getBitmap() != bitmap) continue;
        // The element's reference passes to the caller.
        element->takeBitmap();
        // After true the caller owes one release; after false it owes nothing.
        return true;
    }
    return false;
}

UIScript* UIDescription::findScript(const char8* name) const {
    // Compiled by the global UI script context on first request; without it (the program never
    // makes it) there is no script, and a later request would try again.
    if (!UIScriptContext::getGlobal()) return nullptr;
    UIElement* element = findFirst(*root->getScripts(), UIElement::kScript, name);
    if (!element) return nullptr;
    // Errors name the script as "<description>@<script>".
    const String sourceName = String(path->getName().text8()) + "@" + name;
    // For a description path named "main" and a script "start", the source name is "main@start".
    return static_cast<UIScriptElement*>(element)->getCompiled(sourceName.text8());
}

int32 UIDescription::parseGroup(const char16* text) {
    if (!text) return 0;
    // The local String holds the 8-bit text while it is being read.
    const String words(text);
    return readColorGroup(words.text8());
}

int32 UIDescription::matchGroupKeyword(const char16* text) {
    if (!text) return 0;
    const String words(text);
    return parseColorGroup(words.text8());
}

void UIDescription::getGroupKeyword(int32 value, String& out) {
    colorGroupName(value, out);
    if (!out.isEmpty()) return;
    // Reached only when colorGroupName left the text empty. An entry must equal the whole value,
    // so a combination of flags that has no entry of its own leaves out empty. A null keyword ends
    // the table.
    for (const UIKeyword* entry = kColorGroupFlags; entry->keyword; ++entry)
        if (entry->value == value) {
            out = entry->keyword;
            return;
        }
}

void UIDescription::addCursor(const char8* name, FStream* file, UBitmap* bitmap, const UPoint& hotSpot) {
    // Returns before any reference is taken, so the caller's counts do not change.
    if (!name) return;
    CodeResources::Cursor entry;
    entry.name = name;
    entry.file = file;
    entry.bitmap = bitmap;
    entry.hotSpot = hotSpot;
    if (file) file->addRef();
    if (bitmap) bitmap->addRef();
    // A second entry of the same name does not replace the first. Both are registered in turn,
    // while findCursor returns the first one that has a cursor.
    code->cursors.push_back(std::move(entry));
}

// Handles scheme elements first, then resource elements, then the entries from addCursor. The
// result counts accepted registrations, so a name that occurs twice can count twice.
int32 UIDescription::registerCursors() {
    int32 registered = 0;
    if (fileSystem) {
        std::vector<UIElement*> elements;
        UIElement& scheme = *root->getScheme();
        for (int32 i = 0; i < scheme.countChildren(); i++)
            if (scheme.getChild(i)->getKind() == UIElement::kCursor) elements.push_back(scheme.getChild(i));
        UIElement& resources = *root->getResources();
        for (int32 i = 0; i < resources.countChildren(); i++)
            if (resources.getChild(i)->getKind() == UIElement::kCursor)
                elements.push_back(resources.getChild(i));
        for (UIElement* element : elements) {
            UCursor* cursor = buildCursor(*element, *fileSystem);
            const std::string name = element->getName().text8();
            // An element whose cursor could not be built is passed over and the others still
            // register.
            if (cursor && UCursor::registerCursor(cursor, name.c_str())) ++registered;
        }
    }
    for (CodeResources::Cursor& entry : code->cursors) {
        UCursor* cursor = entry.file ? UCursor::loadCursorFile(entry.file) : nullptr;
        // The bitmap is the fallback, used when there is no file and also when the file gave no
        // cursor.
        if (!cursor && entry.bitmap) cursor = UCursor::createFromBitmap(entry.bitmap, entry.hotSpot);
        if (!cursor) continue;
        // On a repeated call the new cursor replaces the old one. If making it failed, the loop
        // has already moved on and the earlier cursor is kept.
        if (entry.cursor) entry.cursor->release();
        entry.cursor = cursor;
        if (UCursor::registerCursor(cursor, entry.name.c_str())) ++registered;
    }
    return registered;
}

UCursor* UIDescription::findCursor(const char8* name) const {
    if (!name) return nullptr;
    // An element of this name settles the answer: without a file system or when its build fails
    // the result is null, and neither the code cursors nor the named ones are tried.
    if (UIElement* element = findResource(UIElement::kCursor, name))
        return fileSystem ? buildCursor(*element, *fileSystem) : nullptr;
    // Entries that registerCursors has not turned into a cursor are skipped, and the search can
    // then end at the named cursors.
    for (const CodeResources::Cursor& entry : code->cursors)
        if (entry.cursor && entry.name == name) return entry.cursor;
    return UCursor::getNamedCursor(name);
}

int32 UIDescription::collectIncludes(CmContainer& list) const {
    UIElement& header = *root->getHeader();
    for (int32 i = 0; i < header.countChildren(); i++) {
        UIElement* child = header.getChild(i);
        if (child->getKind() != UIElement::kInclude || child->getName().isEmpty()) continue;
        // Includes are decided by the global skin manager.
        if (!conditionHolds(includeCondition(*child), globalWizard())) continue;
        // The new path is handed over to the list and not released here.
        list.add(newSkinFilePath(child->getName()));
    }
    // Counts the whole list, including what it held before: 2 earlier paths and 3 new ones give 5.
    return list.count();
}

int32 UIDescription::collectTranslations(CmContainer& list) const {
    UIElement& header = *root->getHeader();
    for (int32 i = 0; i < header.countChildren(); i++) {
        UIElement* child = header.getChild(i);
        // No condition is asked here, unlike for includes: each translations element with a name
        // is listed.
        if (child->getKind() != UIElement::kTranslations || child->getName().isEmpty()) continue;
        list.add(newSkinFilePath(child->getName()));
    }
    return list.count();
}

void UIDescription::loadTranslations() {
    if (!fileSystem) return;
    UIElement& header = *root->getHeader();
    for (int32 i = 0; i < header.countChildren(); i++) {
        UIElement* child = header.getChild(i);
        if (child->getKind() != UIElement::kTranslations || child->getName().isEmpty()) continue;
        // Translation files are outside data: the element reads them whole only up to its bound.
        std::string bytes;
        // A file that cannot be read is skipped and not counted, and the remaining ones are still
        // loaded.
        if (!static_cast<UITranslationsElement*>(child)->readFile(fileSystem, bytes)) continue;
        if (FTranslator* translator = FTranslator::instance())
            translator->loadMemory(bytes.data(), static_cast<int32>(bytes.size()), true);
        ++loadedTranslations;
    }
}

int32 UIDescription::loadPresets() {
    if (!fileSystem) return 0;
    int32 sound = 0;
    UIElement& resources = *root->getResources();
    for (int32 i = 0; i < resources.countChildren(); i++) {
        UIElement* child = resources.getChild(i);
        if (child->getKind() != UIElement::kPreset) continue;
        // The element reads the file bounded and type-tests the object it holds.
        CmObject* preset = static_cast<UIPresetElement*>(child)->loadPreset(fileSystem);
        // loadPreset hands over a reference, which is why an object that did load has to be
        // released below.
        if (!preset) continue;
        ++sound;
        // There is no preset pool to take it yet.
        preset->release();
    }
    return sound;
}

void UIDescription::preloadResources() {
    std::vector<UIBitmapElement*> temporary;
    UIElement& resources = *root->getResources();
    for (int32 i = 0; i < resources.countChildren(); i++) {
        UIElement* child = resources.getChild(i);
        const int32 kind = child->getKind();
        // Takes the whole bitmap family through isKindOf, while the other branches ask for one
        // exact kind.
        if (child->isKindOf(UIElement::kBitmap)) {
            auto* bitmap = static_cast<UIBitmapElement*>(child);
            // The only request here with flag 1; findBitmap passes on its caller's flag, and the
            // other internal requests use 0.
            getBitmap(bitmap, 1);
            // Only noted now and dropped after the loop, so that later resources which use the
            // same bitmap find it already built.
            if (bitmap->isTemporary()) temporary.push_back(bitmap);
        } else if (kind == UIElement::kBitmapCollection) {
            // The child itself, also when an earlier one has the same name.
            buildCollection(*static_cast<UIBitmapCollectionElement*>(child));
        } else if (kind == UIElement::kCursor) {
            if (fileSystem) buildCursor(*child, *fileSystem);
        } else if (kind == UIElement::kBitmapFont) {
            static_cast<UIBitmapFontElement*>(child)->build(*this, fileSystem);
        }
    }
    // "temporary" bitmaps are read once now and built again on their next request.
    for (UIBitmapElement* bitmap : temporary) bitmap->setBitmap(nullptr);
    // Called only to have the bitmap built; the result is not needed.
    getPreviewBitmap();
}
