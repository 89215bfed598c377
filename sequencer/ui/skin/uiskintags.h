// The skin's tag vocabulary: 110 element kinds numbered 0 to 109, each the row of its XML tag in
// the tag table, and for all but five of them the creator of the element class that represents
// the tag. Skin code tests an element's type by its kind (`UIElement::getKind`,
// `UIElement::isKindOf`), never by its class; the kinds are also reachable as `UIElement::kBitmap`
// and so on.
//
// Kinds 16 "fontres", 18 "shape", 19 "area", 24 "brush" and 25 "pen" have a tag but no class:
// nothing is created for them and the reader skips them like unknown tags. Tags are compared
// exactly, byte by byte and case-sensitively.
//
// Main thread (the table itself is constant).
#pragma once

#include "sequencer/base/objects/ftypes.h"

class UIElement;

class UISkinTags {
public:
    // The kinds, in table order.
    enum Kind : int32 {
        kUnknown = 0,
        kComment,
        kSkin,
        kHeader,
        kInfo,
        kInclude,
        kResources,
        kRes,
        kBitmap,
        kFilmStrip,
        kDBitmap,
        kBitmapCollection,
        kPropertyCollection,
        kSection,
        kCursor,
        kAnimation,
        kFontRes,
        kBitmapFont,
        kShape,
        kArea,
        kPreset,
        kScheme,
        kColor,
        kSize,
        kBrush,
        kPen,
        kSurface,
        kTranslations,
        kScripts,
        kScript,
        kDefinitions,
        kDefine,
        kCustomSettings,
        kCustomItem,
        kTemplates,
        kFrame,
        kRow,
        kCol,
        kFont,
        kVariant,
        kController,
        kSeparated,
        kProperty,
        kFor,
        kSet,
        kMutable,
        kView,
        kTemplate,
        kControl,
        kAlign,
        kAlternative,
        kButton,
        kHelpButton,
        kSwitch,
        kCheckBox,
        kRadioButton,
        kRadioGroup,
        kScrollBar,
        kSlider,
        kRangeSlider,
        kKnob,
        kRingKnob,
        kText,
        kEdit,
        kValueBox,
        kRationalBox,
        kUpDownBox,
        kOptMenu,
        kOptToggle,
        kBitmapText,
        kImage,
        kLabel,
        kTextView,
        kExpandable,
        kRowCol,
        kRack,
        kBitmapScale,
        kBitmapDisplay,
        kDecor,
        kMultiPane,
        kListBox,
        kProgressBar,
        kBitmapRadioButton,
        kGraphics,
        kAnchor,
        kCustomView,
        kScrollDisplay,
        kTextEditor,
        kPathSelector,
        kScrollView,
        kMatrix,
        kColumns,
        kColumn,
        kExtensible,
        kSizeHandle,
        kHoverPad,
        kDependentContentView,
        kPopupOverlayGadget,
        kKeyCommandMemo,
        kTexture,
        kRender,
        kDragPad,
        kBitmapTextSwitch,
        kWindowComposer,
        kWindowComposerView,
        kExchangeable,
        kTagList,
        kItem,
        kValueDefine,
        kViewList
    };
    static constexpr int32 kKindCount = kViewList + 1;
    // What the lookup by tag answers for a tag that is not in the table.
    static constexpr int32 kNoKind = -1;

    // Makes a new, empty element; the caller owns it.
    using Creator = UIElement* (*)();
    struct Entry {
        const char8* tag;
        Creator create; // null for the kinds without a class
    };

    // The table row of a kind; null outside 0 to 109.
    static const Entry* getEntry(int32 kind);
    // The tag of a kind; null outside 0 to 109.
    static const char8* getTag(int32 kind);
    // The kind of the first row whose tag equals the text in full; kNoKind for none or null.
    // length -1: the text ends at its zero byte; else exactly length bytes are the tag.
    static int32 findKind(const char8* tag, int32 length = -1);
    // A new empty element of the kind's class (no parent, no children, every field at its
    // class's default); null for a kind without a class or outside 0 to 109.
    static UIElement* create(int32 kind);
};
