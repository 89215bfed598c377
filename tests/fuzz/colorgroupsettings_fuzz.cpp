// The colour groups' settings (`UColorTransform::readSettings`): the input is the private
// settings file "Sorrelby" that a pool of its own loads; each transform reads its deltas from the
// group "ColorGroupHandler" (at the application's settings version, as the handler asks for it)
// and must keep them within default ± range, then writes them back.
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/ui/graphics/colors/ucolortransform.h"
#include "sequencer/win/uapplication.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::useSettingsFolder();
    fuzz::clearFolder();
    fuzz::writeSettingsFile("Sorrelby.xml", data, size);
    auto* pool = new FDefaultPool;
    if (static_cast<IDefaultsFile*>(pool)->load(u"Sorrelby", "Defaults")) {
        if (FDefaults* settings =
                pool->getDefaults("ColorGroupHandler", UApplication::kSettingsVersion, false)) {
            for (int32 group : {0x10000, 0x20000, 0}) {
                UColorTransform transform(group, 0, 0, 0);
                if (!transform.readSettings(settings)) continue;
                if (transform.getDeltaHue() < -180 || transform.getDeltaHue() > 180 ||
                    transform.getDeltaSat() < -100 || transform.getDeltaSat() > 100 ||
                    transform.getDeltaLum() < -100 || transform.getDeltaLum() > 100)
                    std::abort();
                transform.writeSettings(settings);
                transform.initSettings(settings);
            }
        }
    }
    pool->release();
    return 0;
}
