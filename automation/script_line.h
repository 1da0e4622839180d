// The line language of ADB batch scripts: what kind a line is and what its
// instruction's fields say. Pure text work; the interpreter acts on it.
#pragma once

#include <string>
#include <vector>

enum class ScriptLineKind { Empty, Comment, ClickImage, Run, CompareImage, Delay, Adb };

// Instruction names count only from the first column and with these capitals;
// anything else that is not empty or a comment goes to adb as written.
ScriptLineKind scriptLineKind(const std::string& line);

// The script's text split at every CR LF, empty lines kept (also the one
// after a final CR LF); a text without CR LF is one line, an empty text none.
std::vector<std::string> splitScriptLines(const std::string& text);

// The text after the instruction name with spaces (ASCII and full-width)
// trimmed at both ends; for the image and app instructions the typographic
// quotes of Chinese input methods become ASCII quotes.
std::string instructionArguments(const std::string& line, ScriptLineKind kind);

// The text between the first double quote of text and the next one; that
// field, quotes included, is cut out of text where it was found. "" and text
// unchanged when there is no pair.
std::string takeQuotedField(std::string& text);

// text split at every separator; one part when there is none.
std::vector<std::string> splitAt(const std::string& text, char separator);

struct ClickImageLine {
    std::vector<std::string> images;   // template paths
    int passes = 0;                    // screenshots at most
    std::vector<std::string> regions;  // "x,y,x1,y1" per image
    std::vector<std::string> taps;     // "x,y" per image; x "-1": no tap
    std::vector<std::string> exits;    // image numbers from 0 that end the line
};
ClickImageLine parseClickImage(const std::string& arguments);

struct RunLine {
    std::string component;  // package/activity as the device prints it
    int tries = 0;
};
RunLine parseRun(const std::string& arguments);

struct CompareImageLine {
    std::string image;
    int passes = 0, x = 0, y = 0, x1 = 0, y1 = 0;
    bool complete = false;  // false: fewer than six fields, the line does nothing
};
CompareImageLine parseCompareImage(const std::string& arguments);

// Milliseconds; 0 for no pause.
int parseDelay(const std::string& arguments);

// The four numbers of a region; false when it has fewer.
bool parseRegion(const std::string& region, int& x, int& y, int& x1, int& y1);

// The template file a script names: relative to the program folder, "/"
// standing for "\".
std::string templateFilePath(const std::string& programFolder, const std::string& relativePath);
