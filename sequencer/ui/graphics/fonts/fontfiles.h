// The font files a font collection is asked to add: the GDI and GDI+ collections both take an
// `FFileIterator` and add each TrueType (".ttf") file it gives by its native wide path.
#pragma once

#include <string>

class FFileIterator;
class FUnknown;

namespace Graphics {

// The `FFileIterator` behind fileSource; null when it is none.
FFileIterator* fontFileIterator(FUnknown* fileSource);

// Moves on to the next ".ttf" file (extension in any case) whose native name is not empty, is
// UTF-8 and fits a font file entry, and sets path to that name. False when the iterator ends.
bool nextFontFile(FFileIterator& iterator, std::u16string& path);

} // namespace Graphics
