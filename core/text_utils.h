// Cutting texts out of other programs' output, and turning UTF-8 input into
// the system's code page. All texts are GBK bytes; searches are byte-exact.
#pragma once

#include <string>
#include <vector>

// In the markers of textBetween this stands for one double quote.
inline constexpr const char* kQuoteMarker = "#引号";

std::string textBetween(const std::string& text, const std::string& left, const std::string& right);
// Appends to list; returns text unchanged.
std::string allTextsBetween(const std::string& text, std::vector<std::string>& list, const std::string& left,
                            const std::string& right);

// Other programs' files and output end at their first zero byte.
std::string untilZero(std::string bytes);
// Non-empty and nothing but the digits 0 to 9.
bool isDecimalText(const std::string& text);
// The decimal number at the start of text (spaces and tabs before it skipped,
// a sign and a fraction allowed); 0 when text does not begin with one.
double leadingNumber(const std::string& text);
// Its integer part, truncated towards zero and held within int.
int leadingInteger(const std::string& text);
// ASCII letters lowered; the bytes of GBK characters stay as they are.
std::string lowered(std::string text);
// Without the blanks (only " ") at either end.
std::string trimmedBlanks(const std::string& text);

std::string utf8ToGbk(const std::string& text);
// UTF-16LE bytes, terminator included.
std::string multiByteToUtf16(const std::string& text, unsigned codePage = 65001);
// wide: UTF-16LE bytes; conversion stops at the first zero unit.
std::string utf16ToMultiByte(const std::string& wide, unsigned codePage = 0);
