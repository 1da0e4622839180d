#pragma once

#include <string>

// Decodes "%hh" escapes byte by byte; "+" stays "+". A digit that is not hex
// counts as -2 (so "%zz" gives 0xDE), a decoded zero byte adds nothing, and a
// "%" with fewer than two bytes after it is kept as it stands. With convert
// the result is turned from UTF-8 into GBK.
std::string percentDecode(const std::string& text, bool convert = false);
