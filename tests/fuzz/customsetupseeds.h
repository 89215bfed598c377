// The customisable view settings of the customised-setup harness and of its seeds: a skin with one
// "customsettings" resource (plain, sizable, hidden and fixed items and two variants), installed
// as the program's skin. The seed writer stores the setups these settings write; the harness
// restores stored setups into fresh settings.
#pragma once

#include "sequencer/ui/layout/ucustomviewsettings.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "tests/fuzz/fuzzskin.h"

#include <cstring>

namespace customsetupseeds {

constexpr const char8* kName = "FuzzBar";

constexpr const char8* kSkin = "<skin><resources><customsettings name=\"FuzzBar\" title=\"Bar\">"
                               "<customitem name=\"a\" title=\"A\"/>"
                               "<customitem name=\"b\" title=\"B\" style=\"sizable\"/>"
                               "<customitem name=\"c\" title=\"C\" style=\"hidden\"/>"
                               "<customitem name=\"f\" title=\"F\" style=\"fixed\"/>"
                               "<customitem name=\"v1\" title=\"V1\" style=\"variant\"/>"
                               "<customitem name=\"v2\" title=\"V2\" style=\"variant\"/>"
                               "</customsettings></resources></skin>";

// Installs the skin into the global skin manager once.
inline void installSkin() {
    static const bool installed = (installFuzzSkin(kSkin), true);
    (void)installed;
}

// Fresh settings of the skin (the caller's reference); null when the skin did not install.
inline UCustomViewSettings* makeSettings() {
    installSkin();
    return UIWizard::instance()->getDescription()->findCustomSettings(kName);
}

} // namespace customsetupseeds
