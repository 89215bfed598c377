// Pictures of X windows for the window tests' screenshots: the window as the server shows it,
// dumped with xwd and turned into a PNG file with ImageMagick's convert. The pictures are kept
// for people to look at; the tests judge the window by pixel probes and the view map. Any thread.
#pragma once

#include <string>

// Makes the folder and its missing parents (mode 0755); true when it exists afterwards.
bool makeFolderPath(const std::string& path);

// Saves the window's picture as <folder>/<name>.png (the folder made when missing); the path, or
// "" with the reason in error.
std::string saveWindowPicture(unsigned long window, const std::string& folder, const std::string& name,
                              std::string* error = nullptr);
