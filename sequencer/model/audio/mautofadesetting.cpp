#include "sequencer/model/audio/mautofadesetting.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/streams/fstream.h"

CMOBJECT_REGISTER(MAutoFadeSetting, CmObject, 1)

namespace {

constexpr const char8* kEnabledKey = "Enabled";
constexpr const char8* kFadeInKey = "Fade In";
constexpr const char8* kFadeOutKey = "Fade Out";
constexpr const char8* kCrossfadeKey = "Crossfade";

double fadeLength(double value) {
    return value > 0.0 ? value : 0.0;
}

} // namespace

MAutoFadeSetting* MAutoFadeSetting::copyDefault() {
    FDefaultPool* pool = FDefaultPool::instance();
    if (!pool) return nullptr;
    CmObject* found = pool->getObject("Auto Fade Settings", "Set", "MAutoFadeSetting", 0);
    if (!found || !found->isTypeOf("MAutoFadeSetting")) return nullptr;
    return new MAutoFadeSetting(*static_cast<MAutoFadeSetting*>(found));
}

bool MAutoFadeSetting::isEqual(const CmObject* other) const {
    if (!other || !other->isTypeOf("MAutoFadeSetting")) return false;
    const auto* setting = static_cast<const MAutoFadeSetting*>(other);
    return enabled == setting->enabled && fadeIn == setting->fadeIn && fadeOut == setting->fadeOut &&
           crossfade == setting->crossfade;
}

bool MAutoFadeSetting::storeAttributes(FAttributes& attributes) {
    attributes.setInt(kEnabledKey, enabled ? 1 : 0);
    attributes.setFloat(kFadeInKey, fadeIn);
    attributes.setFloat(kFadeOutKey, fadeOut);
    attributes.setFloat(kCrossfadeKey, crossfade);
    return true;
}

bool MAutoFadeSetting::restoreAttributes(FAttributes& attributes) {
    int64 on = 0;
    if (attributes.getInt(kEnabledKey, on)) enabled = on != 0;
    double value = 0.0;
    if (attributes.getFloat(kFadeInKey, value)) fadeIn = fadeLength(value);
    if (attributes.getFloat(kFadeOutKey, value)) fadeOut = fadeLength(value);
    if (attributes.getFloat(kCrossfadeKey, value)) crossfade = fadeLength(value);
    return true;
}

bool MAutoFadeSetting::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    uint8 on = 0;
    double in = 0.0, out = 0.0, cross = 0.0;
    if (!stream || !stream->readUChar8(on) || !stream->readDouble(in) || !stream->readDouble(out) ||
        !stream->readDouble(cross)) {
        archive.checkStream();
        return false;
    }
    if (archive.checkStream() != 0) return false;
    enabled = on != 0;
    fadeIn = fadeLength(in);
    fadeOut = fadeLength(out);
    crossfade = fadeLength(cross);
    return true;
}

bool MAutoFadeSetting::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    stream->writeUChar8(enabled ? 1 : 0);
    stream->writeDouble(fadeIn);
    stream->writeDouble(fadeOut);
    stream->writeDouble(crossfade);
    return archive.checkStream() == 0;
}
