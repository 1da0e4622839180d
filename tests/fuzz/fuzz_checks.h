// What every fuzz target checks of the texts a parser hands on.
#pragma once

#include <cstdlib>
#include <string>

#include "core/text_utils.h"
#include "platform/codepage.h"

// A parser's result is a part of its input or built from it: never longer
// than a bound the caller knows.
inline void checkAtMost(const std::string& text, std::size_t bound) {
    if (text.size() > bound) std::abort();
}

// A port goes into adb command lines as it is: digits only, or nothing.
inline void checkPortText(const std::string& port) {
    if (!port.empty() && !isDecimalText(port)) std::abort();
}

// The one-byte characters of a GBK text: a two-byte character's trail byte
// may look like "\\" or "|" and is none of them.
inline std::string singleByteCharacters(const std::string& text) {
    std::string singles;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (platform::isGbkLeadByte(c) && i + 1 < text.size() &&
            platform::isGbkTrailByte(static_cast<unsigned char>(text[i + 1]))) {
            ++i;
            continue;
        }
        singles += static_cast<char>(c);
    }
    return singles;
}

// A name that passed isSafeInstanceName names one folder and stays one
// argument between double quotes.
inline void checkSafeName(const std::string& name) {
    if (singleByteCharacters(name).find_first_of("\\/:\"%") != std::string::npos) std::abort();
}
