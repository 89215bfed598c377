/*
 * Ties registration with the skin loader to a listener's lifetime, copies included.
 */
#include "sequencer/ui/skin/uskinlistener.h"

#include "sequencer/ui/skin/uiwizard.h"

USkinListener::USkinListener() {
    UIWizard::instance()->addSkinListener(this);
}

USkinListener::USkinListener(const USkinListener&) : USkinListener() {}

USkinListener::~USkinListener() {
    UIWizard::forgetSkinListener(this);
}
