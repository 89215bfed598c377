#include "sequencer/ui/skin/uskinlistener.h"

#include "sequencer/ui/skin/uiwizard.h"

USkinListener::USkinListener() {
    UIWizard::instance()->addSkinListener(this);
}

USkinListener::USkinListener(const USkinListener&) : USkinListener() {}

USkinListener::~USkinListener() {
    if (UIWizard* wizard = UIWizard::current()) wizard->removeSkinListener(this);
}
