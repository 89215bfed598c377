#include "sequencer/app/live/skin/liveskin.h"

#include "sequencer/app/live/ieditorhooks.h"
#include "sequencer/app/live/rlmaincontroller.h"
#include "sequencer/app/live/skin/liveskinelements.h"
#include "sequencer/app/live/skin/liveskinviews.h"
#include "sequencer/base/objects/fobject.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/levels/pluxmixervalues.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewclasses.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/skin/uschemeclass.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/win/urect.h"

#include <string>

namespace {

UView* makeTrackView(const UIViewElement& element, UValue* value, IController* controller) {
    auto* view = new LiveTrackView(URect(element.getSizeRect()), value, controller);
    const std::string growName = element.getPropertyText("growWhenOff");
    if (!growName.empty() && controller)
        if (UValue* grow = controller->findValue(growName.c_str()))
            view->setGrowValue(grow, element.getPropertyInt("growBy", 0));
    return view;
}

UView* makeFrame(const UIViewElement& element, UValue*, IController*) {
    int32 type = UScheme::kDialogFrame;
    UIWizard::parseFrameStyle(element.getPropertyText("frame").c_str(), type);
    return new LiveFrameView(URect(element.getSizeRect()), element.getName().text16(), type);
}

UView* makeSettingsOpener(const UIViewElement& element, UValue*, IController* controller) {
    return new LiveSettingsOpener(URect(element.getSizeRect()), controller);
}

// The mixer channel a channel's controller belongs to; null for any other controller.
PLUXChannel* channelOf(IController* controller) {
    CmObject* owner = castToCmObject(controller);
    return owner && owner->isTypeOf("PLUXChannel", true) ? static_cast<PLUXChannel*>(owner) : nullptr;
}

// The editors' channel meter over the channel's level of all its speakers, named as its element.
UView* makeChannelMeter(const UIViewElement& element, UValue*, IController* controller) {
    PLUXChannel* channel = channelOf(controller);
    IEditorHooks* hooks = EditorHooks::get();
    if (!channel || !hooks) return nullptr;
    UView* meter =
        hooks->createChannelMeterView(URect(element.getSizeRect()), channel->getAllMeterLevelValue());
    if (meter) meter->setName(element.getName().text16());
    return meter;
}

// The same views for elements read from skin files: a view class is named by the element's
// "name", so the view takes its own name from the element's title; the values it binds to are
// named by its "property" children.
UValue* propertyValue(const UIViewElement& element, const char8* property, IController* controller) {
    const std::string name = element.getPropertyText(property);
    return controller && !name.empty() ? controller->findValue(name.c_str()) : nullptr;
}

UView* makeFileTrackView(UIViewElement& element, IController* controller) {
    auto* view = new LiveTrackView(URect(element.getSizeRect()), propertyValue(element, "value", controller),
                                   controller);
    if (UValue* grow = propertyValue(element, "growWhenOff", controller))
        view->setGrowValue(grow, element.getPropertyInt("growBy", 0));
    view->setName(element.getTitle().text16());
    return view;
}

UView* makeFileFrame(UIViewElement& element, IController*) {
    int32 type = UScheme::kDialogFrame;
    UIWizard::parseFrameStyle(element.getPropertyText("frame").c_str(), type);
    return new LiveFrameView(URect(element.getSizeRect()), element.getTitle().text16(), type);
}

UView* makeFileSettingsOpener(UIViewElement& element, IController* controller) {
    UView* view = new LiveSettingsOpener(URect(element.getSizeRect()), controller);
    view->setName(element.getTitle().text16());
    return view;
}

UView* makeFileChannelMeter(UIViewElement& element, IController* controller) {
    PLUXChannel* channel = channelOf(controller);
    IEditorHooks* hooks = EditorHooks::get();
    if (!channel || !hooks) return nullptr;
    UView* meter =
        hooks->createChannelMeterView(URect(element.getSizeRect()), channel->getAllMeterLevelValue());
    if (meter) meter->setName(element.getTitle().text16());
    return meter;
}

// The description the last install put on the loader (no reference of its own).
UIDescription* installed = nullptr;

} // namespace

UIDescription* LiveSkin::createDescription() {
    auto* description = new UIDescription;
    using Maker = UIViewElement* (*)();
    static constexpr Maker kTemplates[] = {liveskin::makeMainWindow,       liveskin::makeStartupView,
                                           liveskin::makeRecordPanel,      liveskin::makeAudioMixdown,
                                           liveskin::makeArrangementSetup, liveskin::makeKeyCommandList,
                                           liveskin::makeSettingsDialog,   liveskin::makeMeterContent};
    for (Maker make : kTemplates) description->addTemplate(make());
    description->setDefine(RLMainController::kTimeScaleOffsetDefine,
                           RLMainController::kDefaultTimeScaleOffset);
    return description;
}

void LiveSkin::registerViewClasses() {
    // The registry keeps the first of two registrations: once is enough.
    static const bool registered = UViewClass::registerClass(kTrackViewClass, makeFileTrackView) &&
                                   UViewClass::registerClass(kSettingsOpenerClass, makeFileSettingsOpener) &&
                                   UViewClass::registerClass(kFrameClass, makeFileFrame) &&
                                   UViewClass::registerClass(kChannelMeterClass, makeFileChannelMeter);
    (void)registered;
    UIViewClasses::registerClass(kTrackViewClass, makeTrackView);
    UIViewClasses::registerClass(kSettingsOpenerClass, makeSettingsOpener);
    UIViewClasses::registerClass(kFrameClass, makeFrame);
    UIViewClasses::registerClass(kChannelMeterClass, makeChannelMeter);
}

bool LiveSkin::install() {
    registerViewClasses();
    UIWizard* wizard = UIWizard::instance();
    wizard->prepare();
    UIDescription* description = createDescription();
    wizard->setDescription(description);
    description->release();
    installed = description;
    wizard->apply();
    wizard->finish();
    return wizard->getDescription() == description;
}

void LiveSkin::uninstall() {
    if (UIWizard* wizard = UIWizard::current())
        if (installed && wizard->getDescription() == installed) wizard->setDescription(nullptr);
    installed = nullptr;
    UIViewClasses::unregisterClass(kTrackViewClass);
    UIViewClasses::unregisterClass(kSettingsOpenerClass);
    UIViewClasses::unregisterClass(kFrameClass);
    UIViewClasses::unregisterClass(kChannelMeterClass);
}
