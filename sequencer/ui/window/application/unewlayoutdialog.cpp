/*
 * Builds a small modal dialog around a reference-counted layout and writes the edited name back
 * when it is confirmed. Both constructors take a reference and then call `build`, which creates
 * the frame, the text field and the standard buttons. `endDialog` stores the text and the accepted
 * mark, which `runOn` reads once `run` has returned.
 */
#include "sequencer/ui/window/application/unewlayoutdialog.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/ui/dialogs/uframe.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/window/application/uwindowlayout.h"
#include "sequencer/win/urect.h"

namespace {
TRANSLATED(kWorkspaceNameText, "Workspace Name");
TRANSLATED(kLayoutNameText, "Layout Name");
} // namespace

UNewLayoutDialog::UNewLayoutDialog(UWindowLayout* layout, const char16* title)
    : UModalDialog(URect(FRect(kLeft, kTop, kRight, kBottom)), kDialogStyle, title), layout(layout) {
    if (layout) layout->addRef();
    build(layout ? layout->getName().text16() : u"");
}

// The copy takes its own reference and builds its own field, filled from the layout's current name
// and not from text typed into the other dialog. It starts as not accepted.
UNewLayoutDialog::UNewLayoutDialog(const UNewLayoutDialog& other)
    : UModalDialog(other), layout(other.layout) {
    if (layout) layout->addRef();
    build(layout ? layout->getName().text16() : u"");
}

UNewLayoutDialog::~UNewLayoutDialog() {
    if (layout) layout->release();
}

void UNewLayoutDialog::build(const char16* name) {
    UScheme* scheme = UScheme::getDefaultScheme();
    const int32 margin = scheme ? scheme->getMetric(UScheme::kMargin) : 8;
    const FRect client = getClientRect().rect;
    // The frame fills the client area inside the margins; the button row comes below it.
    const FRect inside(client.left + margin, client.top + margin, client.right - margin,
                       client.bottom - margin);
    auto* group = new UFrame(URect(inside), kFrameStyle, nullptr);
    addSubView(group);
    const bool workspace = layout && layout->hasFlag(UWindowLayout::kWorkspace);
    // Relative to the frame, so it starts at the margin alone. With margin 8 and a client area of
    // 350 by 90, the frame is 334 by 74 and the field spans 8, 8 to 326, 66.
    const FRect fieldFrame(margin, margin, inside.getWidth() - margin, inside.getHeight() - margin);
    field = new UTextEdit(URect(fieldFrame), kFieldStyle, name,
                          FTranslatedString::get(workspace ? kWorkspaceNameText : kLayoutNameText),
                          kFieldTextWidth);
    group->addSubView(field);
    addStandardButtons();
    setFocusView(field);
}

void UNewLayoutDialog::endDialog(int32 result) {
    if (result == getOkTag()) {
        accepted = true;
        // The name is stored before the base class ends the dialog, while the field is still there
        // to be read.
        if (layout && field) layout->setName(field->getText());
    } else if (result != getCancelTag()) {
        return;
    }
    UModalDialog::endDialog(result);
}

bool UNewLayoutDialog::runOn(UWindowLayout& layout, const char16* title) {
    auto* dialog = new UNewLayoutDialog(&layout, title);
    dialog->run();
    // Read before the release, which may delete the dialog.
    const bool confirmed = dialog->isAccepted();
    dialog->release();
    return confirmed;
}
