// The fonts tests draw with: fontconfig reads tests/data/fonts/fonts.conf, which lists only the
// Liberation and DejaVu folders, and FreeType hints TrueType faces with interpreter 40, so that
// resolved families, metrics and text pixels do not depend on the machine.
//
// useTestFonts must run before the first use of fontconfig in the process (fontconfig reads its
// variables once); it is cheap to call again. Main thread only.
#pragma once

#include <string>

// Sets FONTCONFIG_FILE and FREETYPE_PROPERTIES for the rest of the process.
void useTestFonts();
// The file FONTCONFIG_FILE points at.
std::string testFontsConfig();
// Copies the FreeSans face (a family the test configuration does not list) into folder as name,
// for the tests of private font files; answers the path written, empty when the face is missing
// or the copy failed.
std::string copyPrivateTestFont(const std::string& folder, const std::string& name = "A.TTF");
// The family that face adds.
inline constexpr char16_t kPrivateTestFamily[] = u"FreeSans";
