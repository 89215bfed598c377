// The mixer's level values read from stored data and typed text: a fader's archive record, its
// record in older mixer data, attribute trees (settings, presets and project chunks hold them so)
// and texts typed into the fader, control-room fader, input gain, pan (every mode) and meter
// values. The first byte chooses the reader. Whatever was read, every value stays a number
// within its range, its gain and texts can be made, and it is written and read back.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/engine/levels/pluxfadercurve.h"
#include "sequencer/mixer/engine/levels/pluxmixervalues.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/plat/eventloop.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cmath>
#include <string>

namespace {

void checkInRange(UFloatValue& value) {
    const float x = value.getValueFloat();
    if (std::isnan(x)) fuzz::fail("a stored or typed value became NaN");
    if (x < value.plugGetMinFloat() || x > value.plugGetMaxFloat()) fuzz::fail("a value left its range");
    String text;
    value.toString(text);
}

void checkFader(PLUXVolumeValue& fader) {
    checkInRange(fader);
    if (!std::isfinite(fader.getGain())) fuzz::fail("a fader's gain is not finite");
    // Written and read back, the position stays.
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        if (!fader.save(writer)) fuzz::fail("a fader could not be written");
    }
    stream.rewind();
    auto* again = new PLUXVolumeValue;
    CmBinaryArchive reader(&stream, false);
    if (!again->load(reader) || again->getValueFloat() != fader.getValueFloat())
        fuzz::fail("a written fader did not read back");
    again->release();
}

PLUXVolumeValue* makeFader(bool roomFader) {
    return roomFader ? new PLUXVolumeValue2 : new PLUXVolumeValue;
}

void loadRecord(const uint8_t* data, size_t size, bool legacy) {
    for (const bool roomFader : {false, true}) {
        FMemoryStream input;
        fuzz::fill(input, data, size);
        PLUXVolumeValue* fader = makeFader(roomFader);
        fader->setValueFloat(1234.f);
        bool read = false;
        if (legacy) {
            read = fader->loadLegacy(input);
        } else {
            CmBinaryArchive reader(&input, false);
            read = fader->load(reader);
        }
        if (!read && fader->getValueFloat() != 1234.f) fuzz::fail("a refused record changed the fader");
        checkFader(*fader);
        fader->release();
    }
}

void restoreTree(const uint8_t* data, size_t size) {
    FMemoryStream input;
    fuzz::fill(input, data, size);
    FAttributes* tree = fuzz::readAttributeTree(input);
    for (const bool roomFader : {false, true}) {
        PLUXVolumeValue* fader = makeFader(roomFader);
        fader->restoreAttributes(*tree);
        checkFader(*fader);
        auto* stored = new FAttributes;
        fader->storeAttributes(*stored);
        fader->restoreAttributes(*stored);
        stored->release();
        fader->release();
    }
    tree->release();
}

void typeText(const uint8_t* data, size_t size) {
    std::u16string text;
    for (size_t i = 0; i + 1 < size && text.size() < 256; i += 2)
        text.push_back(char16_t(data[i] | data[i + 1] << 8));
    for (const bool roomFader : {false, true}) {
        for (const bool relative : {false, true}) {
            PLUXVolumeValue* fader = makeFader(roomFader);
            fader->setFlag(PLUXVolumeValue::kRelativeText, relative);
            fader->getPlug()->setText(text.c_str());
            checkFader(*fader);
            fader->increment();
            fader->decrement();
            checkFader(*fader);
            fader->release();
        }
    }
    auto* gain = new PLUXInputGainValue;
    gain->getPlug()->setText(text.c_str());
    checkInRange(*gain);
    gain->release();
    for (const int32 mode : {0, 1, 2, 3}) {
        for (const int32 panLaw : {1, 2, 4}) {
            PLUXFaderCurve::setPanLaw(panLaw);
            auto* pan = new PLUXPanValue;
            pan->setPanMode(mode);
            pan->fromString(text.c_str());
            checkInRange(*pan);
            pan->release();
        }
    }
    PLUXFaderCurve::setPanLaw(PLUXFaderCurve::kDefaultPanLaw);
    auto* meter = new PluxMeterFloatValue;
    meter->getPlug()->setText(text.c_str());
    checkInRange(*meter);
    meter->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Values are main-thread objects: the seam knows this thread as the main one, headless.
    static const bool opened = (plat::open(nullptr), true);
    (void)opened;
    if (size == 0) return 0;
    const uint8_t mode = data[0] % 4;
    // Both laws: bit 2 of the first byte reads under the +6 dB law.
    PLUXFaderCurve::setFaderRange(data[0] & 4 ? 2.0 : 4.0);
    if (mode == 0)
        loadRecord(data + 1, size - 1, false);
    else if (mode == 1)
        restoreTree(data + 1, size - 1);
    else if (mode == 2)
        typeText(data + 1, size - 1);
    else
        loadRecord(data + 1, size - 1, true);
    PLUXFaderCurve::setFaderRange(PLUXFaderCurve::kDefaultFaderRange);
    // Deferred changes reach (and leave) the update handler as in the program's idle step.
    UController controller;
    controller.idle();
    return 0;
}
