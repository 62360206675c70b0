// Header text as instruments write it: UTF-8, or Windows-1252 (Sea-Bird's software writes its header in
// the Windows code page: "sigma-\xE900"), read as UTF-8 whichever it is.
#pragma once

#include <string>
#include <string_view>

namespace nerlo::readers {

// True if the text is valid UTF-8 (U+FFFD, a character a converter put in place of one it could not
// read, included).
bool isUtf8(std::string_view text);

// The text in UTF-8: as it is if it is UTF-8 already, else each byte read as Windows-1252 (the five bytes
// that code page leaves undefined as U+FFFD).
std::string utf8FromWindows1252OrUtf8(std::string_view text);

} // namespace nerlo::readers
