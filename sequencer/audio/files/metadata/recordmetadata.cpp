#include "sequencer/audio/files/metadata/recordmetadata.h"

#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/base/strings/fstring.h"

#include <mutex>
#include <string>

namespace {

std::mutex& metadataLock() {
    static std::mutex lock;
    return lock;
}
std::u16string& description() {
    static std::u16string text;
    return text;
}
std::u16string& author() {
    static std::u16string text;
    return text;
}

void storeMetadataText(std::u16string& target, const String& text) {
    std::lock_guard<std::mutex> guard(metadataLock());
    target.assign(text.text16(), size_t(text.length()));
}

String load(const std::u16string& source) {
    std::u16string copy;
    {
        std::lock_guard<std::mutex> guard(metadataLock());
        copy = source;
    }
    return String(copy.c_str());
}

} // namespace

void setDefaultBwfDescription(const String& text) {
    storeMetadataText(description(), text);
}

void setDefaultBwfAuthor(const String& text) {
    storeMetadataText(author(), text);
}

String getDefaultBwfDescription() {
    return load(description());
}

String getDefaultBwfAuthor() {
    return load(author());
}

void applyDefaultRecordMetadata(AudioFile& file) {
    const String text = getDefaultBwfDescription();
    if (!text.isEmpty())
        file.setTextAttribute(AudioFileAttributes::kAudioBWFDescription, text.text16(), false);
    const String name = getDefaultBwfAuthor();
    if (!name.isEmpty()) file.setTextAttribute(AudioFileAttributes::kMediaAuthor, name.text16(), false);
}
