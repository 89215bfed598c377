#include "sequencer/win/draw/core/fontcore.h"

namespace win32::core {

struct FontCore::State {
    std::vector<std::u16string> families;
};

double emFromLogfontHeight(int32_t lfHeight, const FaceMetrics&) {
    return lfHeight < 0 ? -double(lfHeight) : 16;
}

FontCore& FontCore::instance() {
    static FontCore core;
    return core;
}
FontCore::FontCore() : state(new State) {}
FontCore::~FontCore() {
    delete state;
}
bool FontCore::addPrivateFile(const std::string&) {
    return false;
}
std::vector<std::u16string> FontCore::familiesOfFile(const std::string&) {
    return {};
}
const std::vector<std::u16string>& FontCore::families() {
    return state->families;
}
bool FontCore::hasFamily(const std::u16string&) {
    return false;
}
std::u16string FontCore::resolve(const std::u16string&) {
    return kDefaultFamily;
}
FaceMetrics FontCore::metrics(const FontSpec&) {
    return {};
}
double FontCore::measure(const FontSpec&, const char16_t*, int) {
    return 0;
}
void FontCore::draw(cairo_t*, const FontSpec&, const char16_t*, int, double, double, uint32_t) {}

} // namespace win32::core
