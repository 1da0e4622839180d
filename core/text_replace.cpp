/*
 * Replaces text in its own copy, in one pass.
 */
#include "core/text_replace.h"

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    // Stepping over to lets "a" become "aa" without endless growth.
    for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size())) {
        text.replace(p, from.size(), to);
    }
    return text;
}
