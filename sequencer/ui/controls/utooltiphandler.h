// `UToolTipHandler`: the process-wide tooltip service. It watches the UI events of every window
// (as a handler of the event handler registry) and decides which view under the mouse gets a
// tooltip: a plain text through the platform window's own tip window (`addTooltip`), or an
// extended tip (`UTipExItem`, read from "tipex.xml") in a popup window of its own, shown 500 ms
// after the mouse came onto the view (moves within the view do not restart the delay), placed
// just below a control and closed by itself after 30 s. A press hides the tip and keeps the
// view, so the tip does not come back while the mouse stays on it; moving onto another view
// with a tip while one is shown replaces it at once. Views report their removal (`viewGone`).
//
// The handler installs itself as the instance when it is made (the first one wins) and removes
// itself when it goes; `instance(true)` makes one when there is none and the process singletons
// have not been released yet. Main thread only.
#pragma once

#include "sequencer/base/containers/cmhashtable.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/threads/timer.h"
#include "sequencer/ui/window/controller/ueventhandler.h"

struct FTranslatedString;

class FNPath;
class IPlatformWindow;
class UPoint;
class UPopupWindow;
class UTipExItem;
class UView;
class UWindow;

class UToolTipHandler : public UEventHandler, public ITimerCallback {
public:
    static constexpr int32 kShowDelay = 500;
    static constexpr int32 kAutoCloseTime = 30000;
    // The tip window counts as near the mouse within this margin around its frame.
    static constexpr int32 kNearMargin = 20;
    // The view attributes of the extended tips.
    static constexpr const char8* kTipItemAttribute = "TipExItem";
    static constexpr const char8* kViewNameAttribute = "ViewName";
    static constexpr const char8* kNoAutoAssignAttribute = "NoTipExAutoAssign";
    // The skin's "tipexID" that keeps a view out of automatic identifiers.
    static constexpr const char8* kTipExIdOff = "off";
    // "Click[Mouse]", the shortcut text of a mouse click; translated on first use.
    static FTranslatedString kClickText;

    UToolTipHandler();
    virtual ~UToolTipHandler();
    UToolTipHandler(const UToolTipHandler&) = delete;
    UToolTipHandler& operator=(const UToolTipHandler&) = delete;

    // The handler; with create one is made when there is none (never after the singletons of
    // the process have been released).
    static UToolTipHandler* instance(bool create = false);

    // The view is hidden, removed from its window or destroyed: a tip pending or shown for it
    // goes, and the handler forgets it.
    virtual void viewGone(UView* view);
    // While disabled no tip is shown and no event is watched; disabling hides the tip shown now.
    // On at first.
    virtual void setEnabled(bool state);
    bool isEnabled() const { return enabled; }

    // Finds the view under the point (window client coordinates) that has a tip and makes it
    // the current one: an extended tip after the delay (at once while a tip window is open), a
    // plain text through the platform window.
    void showTipAt(UWindow* window, const UPoint& where);
    // Hides the tip; with forget the current view is forgotten as well.
    void hide(bool forget);
    // Opens the tip window of the current view and tip near a screen point; nothing while one is
    // open or without a current tip.
    void showTipWindow(const UPoint& screenPosition);
    // Rewrites the first bracketed part of a tooltip text that names modifier keys ("ALT",
    // "SHIFT", "CTRL") or "CLICK", in any letter case, into the user's names in angle brackets:
    // "Solo [ALT+CLICK]" becomes "Solo <Alt+Click>". False, the text unchanged, otherwise.
    static bool expandShortcutText(String& text);

    // --- extended tips ---
    // Loads "tipex.xml" of the current UI language from the language folder under folder ("us"
    // when the language has none). A parse error is shown to the user with the file's path;
    // every failure leaves the table empty and answers false.
    bool loadTips(const FNPath& folder);
    // The same for a language code given by the caller ("us", "de", ...).
    bool loadTips(const FNPath& folder, const char8* languageCode);
    // The entry of a view by its "tipexID", kept in the view once found; null without one.
    UTipExItem* findTip(UView* view);
    // Opens the entry's link, a file inside the language folder of the loaded tips, with the
    // desktop's opener. A link that is not a plain relative path inside that folder opens
    // nothing and is logged. False when nothing was opened.
    bool openLink(const UTipExItem* entry);
    // Automatic tip identifiers: while on, a control without "tipexID" gets one from its
    // value's controller or its command (assignTipID). Off at first.
    static void setAutoAssign(int32 state);
    static int32 isAutoAssign();
    bool assignTipID(UView* view);
    // While automatic identifiers are on, keeps the name the skin gave the view.
    static void setViewName(UView* view, const char16* name);
    static void disableAutoAssign(UView* view);

    // The tip spy, a tool for writing tip files: Ctrl+Alt+F1 over a view shows "TipExID: " and
    // its identifier (or "No TipEx") with "OK" and "Copy", which puts the identifier on the
    // clipboard. Installed once; the shut-down procedure "TipExSpy" removes it.
    static void installSpy();
    static void removeSpy();
    static bool isSpyInstalled();
    // The spy's answer for the view under the mouse; false without a window under it.
    static bool spyAtMouse();
    // At start-up: with a file "tipexspy" in the user settings folder, installs the spy and
    // switches automatic identifiers on. True when it did.
    static bool installSpyIfAsked();
    static constexpr const char16* kSpyMarkerName = u"tipexspy";

    // The state, for the window system and tests.
    UView* getCurrentView() const { return currentView; }
    const String& getCurrentText() const { return currentText; }
    UTipExItem* getCurrentTip() const { return currentTip; }
    UPopupWindow* getTipWindow() const { return tipWindow; }
    Timer* getShowTimer() const { return showTimer; }
    int32 getShowDelay() const { return showDelay; }
    void setShowDelay(int32 ms) { showDelay = ms; }
    int32 getAutoCloseTime() const { return autoCloseTime; }
    const CmHashTable& getTipTable() const { return tipTable; }
    // "file:///" and the language folder with a closing "/"; empty while no tips are loaded.
    const String& getTipBaseUrl() const { return tipBaseUrl; }

    // The window system's events (the handler never consumes one).
    UEVENT_HANDLER_OPS(FDECLARE_OVERRIDE)
    // The show timer fired.
    void onTimer(Timer* timer) override;

protected:
    // Builds the tip view of the current view and tip and opens it in a popup window; null when
    // nothing could be built. The handler places and times it.
    virtual UPopupWindow* openTipWindow();
    // The mouse in screen coordinates.
    virtual bool getMouseLocation(UPoint& out);

private:
    bool isNearTipWindow();
    bool isLinkOnly(const UTipExItem* tip) const;
    void stopShowTimer();
    void setCurrentTip(UTipExItem* tip);
    // The native tip of the current view goes.
    void hideNativeTip();

    bool enabled = true;
    UView* currentView = nullptr;
    // The platform window showing the plain tip of currentView (one reference), or null.
    IPlatformWindow* nativeTipWindow = nullptr;
    String currentText;
    UTipExItem* currentTip = nullptr;
    UPopupWindow* tipWindow = nullptr;
    UPopupWindow* closingTipWindow = nullptr;
    CmHashTable tipTable{10};
    Timer* showTimer = nullptr;
    int32 showDelay = kShowDelay;
    int32 autoCloseTime = kAutoCloseTime;
    String tipBaseUrl;
    // The language folder of the loaded tips, resolved; empty while none are loaded.
    std::string tipFolder;
};
