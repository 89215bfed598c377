// `PlugTopBaseView`: the content view of a plug-in's editor window. Its first subview is the
// header strip (the host's controls over the device), its second the editor (the plug-in's own
// view in its native child window, or the generic editor). Laid out, the header takes the
// editor's width and the view the size of both; a window sized by the user sizes the editor
// (it follows all four edges) and the header follows its width. Its context menu offers the
// other editor ("Switch to Generic Editor" or "Switch to Plug-in Editor", tag 4000) while the
// device allows the generic editor and its switch is enabled. Main thread only.
#pragma once

#include "sequencer/ui/views/ubaseview.h"

class PlugTopBaseView : public UBaseView {
public:
    CMOBJECT_CLASS(PlugTopBaseView, UBaseView)

    PlugTopBaseView() = default;
    PlugTopBaseView(const URect& frame, uint32 windowStyle, const char16* title)
        : UBaseView(frame, windowStyle, title) {}
    PlugTopBaseView(const PlugTopBaseView& other) = default;
    CmObject* clone() const override { return new PlugTopBaseView(*this); }

    // The header strip and the editor; the editor alone when the view has one subview; null
    // without subviews.
    UView* getHeader() const { return countSubViews() >= 2 ? getSubViewAt(0) : nullptr; }
    UView* getEditor() const;

    // The header takes the editor's width; the view sizes itself to its content.
    void layoutContent();
    // An editor that changes its own size (a plug-in's resize request) lays the view out again.
    bool setSubViewSize(UView* subView, const URect& frame, bool invalidate) override;
    // "ContextMenu" adds the switch to the other editor; its "MenuSelect" edits "genericEditor".
    int32 handleMessage(FMessage* message) override;
    static constexpr int32 kSwitchEditorTag = 4000;

private:
    bool layingOut = false;
};
