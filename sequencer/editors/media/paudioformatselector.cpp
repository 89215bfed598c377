/*
 * Builds four rows of label and option menu, each menu over a list value that the selector holds,
 * and reads the user's choice back from those values. In each list index 0 is "unchanged", so an
 * entry is the list index less one, and -1 means "unchanged". The constructor fills and selects
 * the lists before it adds the rows. The getters translate an entry through the same tables that
 * filled the list, so the order of a table and of its list must stay the same.
 */
#include "sequencer/editors/media/paudioformatselector.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/window/popups/uoptionmenu.h"
#include "sequencer/win/urect.h"

#include <iterator>
#include <string>

CMOBJECT_REGISTER_ABSTRACT(PAudioFormatSelector, UView, 0)

namespace {

constexpr int32 kFloatBitDepth = 32;

// A list value whose first entry is "unchanged".
UStringListValue* makeChoiceList() {
    auto* value = new UStringListValue;
    value->append(PAudioFormatSelector::kUnchanged);
    return value;
}

// Selects entry + 1 (entry -1, or one past the list: "unchanged").
void selectEntry(UStringListValue& value, int32 entry) {
    // With "unchanged", "Mono" and "Stereo" (3 strings), entry 1 selects index 2; entry 2 would
    // need index 3 and falls back to 0.
    const int32 index = entry >= 0 && entry + 1 < value.countStrings() ? entry + 1 : 0;
    value.setValue(index);
}

String bitDepthText(int32 bits) {
    return String(std::to_string(bits).c_str()) + (bits == kFloatBitDepth ? " Bit Float" : " Bit");
}

template <class T, size_t N> int32 indexIn(const T (&list)[N], T value) {
    for (size_t i = 0; i < N; ++i)
        if (list[i] == value) return int32(i);
    // selectEntry turns this -1 into "unchanged", so a value that is not offered needs no case of
    // its own.
    return -1;
}

} // namespace

PAudioFormatSelector::PAudioFormatSelector(const URect& frame, int32 frameFormat, int32 channelEntry,
                                           int32 bitDepth, double sampleRate, const CmContainer* types,
                                           int32 fileTypeEntry)
    : UView(frame, nullptr), frameFormat(frameFormat), width(frame.rect.getWidth()) {
    // Objects of another type are skipped, so fileTypeEntry counts only the file types kept here,
    // not the positions in the container.
    if (types) {
        CmIterator* it = types->newIterator();
        while (CmObject* object = it ? it->next() : nullptr)
            if (object->isTypeOf("FFileType")) fileTypes.push_back(static_cast<const FFileType*>(object));
        delete it;
    }

    fileTypeValue = makeChoiceList();
    for (const FFileType* type : fileTypes) fileTypeValue->append(type->getDescription().text16());
    selectEntry(*fileTypeValue, fileTypeEntry);

    channelValue = makeChoiceList();
    channelValue->append(u"Mono");
    channelValue->append(u"Stereo");
    selectEntry(*channelValue, channelEntry);

    bitDepthValue = makeChoiceList();
    for (int32 bits : kBitDepths) bitDepthValue->append(bitDepthText(bits).text16());
    selectEntry(*bitDepthValue, indexIn(kBitDepths, bitDepth));

    sampleRateValue = makeChoiceList();
    for (int32 rate : kSampleRates) sampleRateValue->append(String(std::to_string(rate).c_str()).text16());
    // Only whole rates can match: 44100.4 rounds to 44100, which differs from the rate given, so
    // the menu shows "unchanged" rather than a rate that is nearly right. A negative rate becomes
    // 0 and differs too.
    const double rounded = sampleRate > 0 ? double(int32(sampleRate + 0.5)) : 0.0;
    selectEntry(*sampleRateValue, rounded == sampleRate ? indexIn(kSampleRates, int32(rounded)) : -1);

    addRow(0, u"File Format", fileTypeValue);
    addRow(1, u"Channels", channelValue);
    addRow(2, u"Bit Depth", bitDepthValue);
    addRow(3, u"Sample Rate", sampleRateValue);
}

PAudioFormatSelector::~PAudioFormatSelector() {
    // Gives back the references that came with creating the values in makeChoiceList.
    for (UStringListValue* value : {fileTypeValue, channelValue, bitDepthValue, sampleRateValue})
        if (value) value->release();
}

void PAudioFormatSelector::addRow(int32 row, const char16* label, UStringListValue* value) {
    // Rows are 20 pixels high with 4 between them, so row 2 starts at 48.
    const int32 top = row * (kRowHeight + kRowSpacing);
    auto* text = new ULabel(URect(FRect(0, top, kLabelWidth, top + kRowHeight)), label, 0, 0);
    // A view that was not taken in has no other owner, so it is released here; the menu below is
    // treated alike.
    if (!addSubView(text)) text->release();
    const int32 menuLeft = kLabelWidth + kRowSpacing;
    auto* menu = new UOptionMenu(
        URect(FRect(menuLeft, top, width > menuLeft ? width : menuLeft + 1, top + kRowHeight)), 0, value,
        nullptr, 0);
    if (!addSubView(menu)) menu->release();
}

int32 PAudioFormatSelector::getFileTypeEntry() const {
    return fileTypeValue->getValue() - 1;
}

const FFileType* PAudioFormatSelector::getFileType() const {
    const int32 entry = getFileTypeEntry();
    // The list was filled from fileTypes in order, so the entry is also the index there; -1 fails
    // the first test.
    return entry >= 0 && entry < int32(fileTypes.size()) ? fileTypes[size_t(entry)] : nullptr;
}

int32 PAudioFormatSelector::getChannelEntry() const {
    return channelValue->getValue() - 1;
}

int32 PAudioFormatSelector::getChannels() const {
    const int32 entry = getChannelEntry();
    // Entry 0 is mono and 1 is stereo, so the count is the entry plus one.
    return entry == 0 || entry == 1 ? entry + 1 : 0;
}

int32 PAudioFormatSelector::getBitDepth() const {
    const int32 entry = bitDepthValue->getValue() - 1;
    return entry >= 0 && entry < int32(std::size(kBitDepths)) ? kBitDepths[entry] : 0;
}

int32 PAudioFormatSelector::getSampleFormat() const {
    const int32 bits = getBitDepth();
    // Tested first, since "unchanged" reads as 0 bits and would otherwise pass for an integer
    // format.
    if (bits <= 0) return -1;
    return bits == kFloatBitDepth ? 2 : 1;
}

double PAudioFormatSelector::getSampleRate() const {
    const int32 entry = sampleRateValue->getValue() - 1;
    return entry >= 0 && entry < int32(std::size(kSampleRates)) ? double(kSampleRates[entry]) : 0.0;
}

bool PAudioFormatSelector::isValid() const {
    for (const UStringListValue* value : {fileTypeValue, channelValue, bitDepthValue, sampleRateValue})
        if (value->getValue() < 0 || value->getValue() >= value->countStrings()) return false;
    return true;
}
