/*
 * Four factories turn skin elements into views, and registerViewClasses enters them in the view
 * class registry under the names LiveSkin declares. Each takes its size and title from the
 * element; where a view needs a value or a channel, it is found through the controller the element
 * is built with. A factory may answer null, as the channel meter's does for a controller that is
 * no mixer channel.
 */
#include "sequencer/app/live/skin/liveskin.h"

#include "sequencer/app/live/ieditorhooks.h"
#include "sequencer/app/live/skin/liveskinviews.h"
#include "sequencer/base/objects/fobject.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/levels/pluxmixervalues.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/skin/uschemeclass.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/win/urect.h"

#include <string>

namespace {

// The value a "property" child of the element names, from the controller; null without one.
UValue* livePropertyValue(const UIViewElement& element, const char8* property, IController* controller) {
    // A null controller or an empty name skips the lookup, so callers can pass on the controller
    // unchecked.
    const std::string name = element.getPropertyText(property);
    return controller && !name.empty() ? controller->findValue(name.c_str()) : nullptr;
}

UView* makeTrackView(UIViewElement& element, IController* controller) {
    auto* view = new LiveTrackView(URect(element.getSizeRect()),
                                   livePropertyValue(element, "value", controller), controller);
    // The built-in main window names "showMeterBridge" here with a "growBy" of 170, the height of
    // the bridge whose room the tracks take.
    if (UValue* grow = livePropertyValue(element, "growWhenOff", controller))
        view->setGrowValue(grow, element.getPropertyInt("growBy", 0));
    view->setName(element.getTitle().text16());
    return view;
}

UView* makeFrame(UIViewElement& element, IController*) {
    int32 type = UScheme::kDialogFrame;
    // Preset, so that type holds a defined frame whatever the parser does with a missing or
    // unknown keyword.
    UIWizard::parseFrameStyle(element.getPropertyText("frame").c_str(), type);
    return new LiveFrameView(URect(element.getSizeRect()), element.getTitle().text16(), type);
}

// The main window gives this element a box of 0 by 0: the view is there for the commands it
// answers, not to be seen.
UView* makeSettingsOpener(UIViewElement& element, IController* controller) {
    UView* view = new LiveSettingsOpener(URect(element.getSizeRect()), controller);
    view->setName(element.getTitle().text16());
    return view;
}

// The mixer channel a channel's controller belongs to; null for any other controller.
PLUXChannel* channelOf(IController* controller) {
    // The static_cast is reached only after the object has confirmed its class by name.
    CmObject* owner = castToCmObject(controller);
    return owner && owner->isTypeOf("PLUXChannel", true) ? static_cast<PLUXChannel*>(owner) : nullptr;
}

// The editors' channel meter over the channel's level of all its speakers.
UView* makeChannelMeter(UIViewElement& element, IController* controller) {
    PLUXChannel* channel = channelOf(controller);
    IEditorHooks* hooks = EditorHooks::get();
    // The editors' hooks must be in place before a meter template is built, else its element gets
    // no view.
    if (!channel || !hooks) return nullptr;
    UView* meter =
        hooks->createChannelMeterView(URect(element.getSizeRect()), channel->getAllMeterLevelValue());
    if (meter) meter->setName(element.getTitle().text16());
    return meter;
}

} // namespace

// The static's initialiser runs on the first call alone. Call this before views are made from
// templates that name these classes, since their factories are found through the registry.
void LiveSkin::registerViewClasses() {
    // The registry keeps the first of two registrations: once is enough.
    static const bool registered = UViewClass::registerClass(kTrackViewClass, makeTrackView) &&
                                   UViewClass::registerClass(kSettingsOpenerClass, makeSettingsOpener) &&
                                   UViewClass::registerClass(kFrameClass, makeFrame) &&
                                   UViewClass::registerClass(kChannelMeterClass, makeChannelMeter);
    (void)registered;
}
