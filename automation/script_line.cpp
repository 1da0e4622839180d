/*
 * Turns the GBK text of a script line into a kind and typed fields. The caller first asks for the
 * kind, then for the arguments after the instruction name, and passes those to the matching
 * parser. The parsers cut quoted fields off the front of a working copy one after another and read
 * the numbers from what is left. Text is mostly walked by whole characters, because the second
 * byte of a GBK character can equal an ASCII separator.
 */
#include "automation/script_line.h"

#include <array>

#include "core/text_replace.h"
#include "core/text_utils.h"
#include "platform/codepage.h"

namespace {

constexpr const char* kFullWidthSpace = "\xA1\xA1";
constexpr const char* kOpeningQuote = "\xA1\xB0";  // “
constexpr const char* kClosingQuote = "\xA1\xB1";  // ”

struct Instruction {
    const char* name;
    ScriptLineKind kind;
};
// Tested in this order: the first name the line begins with decides.
constexpr std::array<Instruction, 4> kInstructions = {{
    {"qozClickImage", ScriptLineKind::ClickImage},
    {"qozRun", ScriptLineKind::Run},
    {"qozCompareImage", ScriptLineKind::CompareImage},
    {"qozDelay", ScriptLineKind::Delay},
}};

// A lead byte at the very end counts as one byte, so walking by this length never steps past the
// text.
size_t characterLength(const std::string& text, size_t i) {
    return i + 1 < text.size() && platform::isGbkLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
}

// Length of the space character at i (ASCII or full-width), 0 for any other.
size_t spaceAt(const std::string& text, size_t i) {
    if (text[i] == ' ') return 1;
    // With a single byte left, compare sees only that byte and cannot match the two-byte space.
    return text.compare(i, 2, kFullWidthSpace) == 0 ? 2 : 0;
}

// Walks whole GBK characters, so that a trail byte never starts a match.
std::string trimmedSpaces(const std::string& text) {
    size_t begin = 0;
    while (begin < text.size()) {
        const size_t space = spaceAt(text, begin);
        if (space == 0) break;
        begin += space;
    }
    // The end moves only past characters that are not spaces, so inner spaces stay and trailing
    // ones drop: " a b " has begin 1 and end 4, giving "a b". For all spaces both stay at the
    // text's end and the result is empty.
    size_t end = begin;
    for (size_t i = begin; i < text.size();) {
        const size_t space = spaceAt(text, i);
        const size_t length = space ? space : characterLength(text, i);
        i += length;
        if (!space) end = i;
    }
    return text.substr(begin, end - begin);
}

// Spaces inside a number go too, so "1 0" becomes "10".
std::string withoutSpaces(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const size_t space = spaceAt(text, i);
        const size_t length = space ? space : characterLength(text, i);
        if (!space) out.append(text, i, length);
        i += length;
    }
    return out;
}

// Opening and closing quotes become the same character, so later fields are paired by order alone.
std::string withAsciiQuotes(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, kOpeningQuote) == 0 || text.compare(i, 2, kClosingQuote) == 0) {
            out += '"';
            i += 2;
            continue;
        }
        const size_t length = characterLength(text, i);
        out.append(text, i, length);
        i += length;
    }
    return out;
}

}  // namespace

// Trimming serves only the empty and comment tests. Names are matched on the untrimmed line, so an
// indented "qozRun" goes to adb. They are prefixes and need no space after them: "qozDelay500" is
// a delay with the arguments "500".
ScriptLineKind scriptLineKind(const std::string& line) {
    const std::string trimmed = trimmedSpaces(line);
    if (trimmed.empty()) return ScriptLineKind::Empty;
    if (trimmed[0] == '#') return ScriptLineKind::Comment;
    for (const Instruction& instruction : kInstructions) {
        if (line.rfind(instruction.name, 0) == 0) return instruction.kind;
    }
    return ScriptLineKind::Adb;
}

// A lone LF does not split and stays inside its line.
std::vector<std::string> splitScriptLines(const std::string& text) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;  // an empty file has no line to run
    size_t start = 0;
    for (;;) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// The kind must be the one scriptLineKind gave for this line, as the name is cut off by length
// without being compared again. Kinds without an instruction name yield "".
std::string instructionArguments(const std::string& line, ScriptLineKind kind) {
    for (const Instruction& instruction : kInstructions) {
        if (instruction.kind != kind) continue;
        std::string arguments = trimmedSpaces(line.substr(std::string(instruction.name).size()));
        if (kind != ScriptLineKind::Delay) arguments = trimmedSpaces(withAsciiQuotes(arguments));
        return arguments;
    }
    return {};
}

// Because the field is cut out, repeated calls return successive fields. The byte search cannot
// hit half a character, since GBK second bytes start at 0x40, above the quote. An unclosed quote
// stays in the text, so later calls return "" as well.
std::string takeQuotedField(std::string& text) {
    const size_t open = text.find('"');
    if (open == std::string::npos) return {};
    const size_t close = text.find('"', open + 1);
    if (close == std::string::npos) return {};
    std::string field = text.substr(open + 1, close - open - 1);
    text.erase(open, close - open + 1);
    return field;
}

// Adjacent separators keep an empty part, so "a||b" gives three parts. This keeps regions and taps
// at the index of their image.
std::vector<std::string> splitAt(const std::string& text, char separator) {
    // By characters: "|" is also the second byte of some GBK characters.
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < text.size();) {
        const size_t length = characterLength(text, i);
        if (length == 1 && text[i] == separator) parts.emplace_back();
        else parts.back().append(text, i, length);
        i += length;
    }
    return parts;
}

// For "a.png|b.png",3,"0,0,90,90|5,5,50,50","10,20|-1,0","1" the images go first, leaving the text
// to start with ,3, and passes become 3. Taking the images first keeps a comma in a path from
// being counted. The remaining quoted fields follow in order; here finding b.png, number 1, ends
// the line. Without two commas passes stay 0.
ClickImageLine parseClickImage(const std::string& arguments) {
    std::string rest = arguments;
    ClickImageLine line;
    line.images = splitAt(takeQuotedField(rest), '|');
    // The pass count sits between the first two commas; it goes with both.
    const size_t first = rest.find(',');
    const size_t second = first == std::string::npos ? std::string::npos : rest.find(',', first + 1);
    if (second != std::string::npos) {
        line.passes = leadingInteger(rest.substr(first + 1, second - first - 1));
        rest.erase(first, second - first + 1);
    }
    line.regions = splitAt(takeQuotedField(rest), '|');
    line.taps = splitAt(takeQuotedField(rest), '|');
    line.exits = splitAt(takeQuotedField(rest), '|');
    return line;
}

RunLine parseRun(const std::string& arguments) {
    std::string rest = arguments;
    RunLine line;
    line.component = takeQuotedField(rest);
    // Cutting out the component leaves its place empty: "pkg/act",5 becomes ,5 and the count is
    // part 1. With no comma tries stay 0 and nothing is started.
    const std::vector<std::string> parts = splitAt(rest, ',');
    if (parts.size() >= 2) line.tries = leadingInteger(parts[1]);
    return line;
}

CompareImageLine parseCompareImage(const std::string& arguments) {
    std::string rest = arguments;
    CompareImageLine line;
    line.image = takeQuotedField(rest);
    // Part 0 is the empty place of the cut image, so "a.png",3,0,0,90,90 gives exactly six parts.
    // Further parts are ignored.
    const std::vector<std::string> parts = splitAt(withoutSpaces(rest), ',');
    if (parts.size() < 6) return line;
    line.passes = leadingInteger(parts[1]);
    line.x = leadingInteger(parts[2]);
    line.y = leadingInteger(parts[3]);
    line.x1 = leadingInteger(parts[4]);
    line.y1 = leadingInteger(parts[5]);
    line.complete = true;
    return line;
}

// Negative numbers become 0, which the interpreter treats as no pause.
int parseDelay(const std::string& arguments) {
    const int ms = leadingInteger(arguments);
    return ms > 0 ? ms : 0;
}

// The outputs are untouched on false; numbers after the fourth are ignored.
bool parseRegion(const std::string& region, int& x, int& y, int& x1, int& y1) {
    const std::vector<std::string> parts = splitAt(region, ',');
    if (parts.size() < 4) return false;
    x = leadingInteger(parts[0]);
    y = leadingInteger(parts[1]);
    x1 = leadingInteger(parts[2]);
    y1 = leadingInteger(parts[3]);
    return true;
}

std::string templateFilePath(const std::string& programFolder, const std::string& relativePath) {
    return programFolder + "\\" + replaceAll(relativePath, "/", "\\");
}
