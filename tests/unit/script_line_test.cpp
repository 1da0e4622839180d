// The script line language: line kinds, fields of the four instructions,
// line splitting and template paths.
#include "automation/script_line.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

// Leading spaces, full-width ones included, are skipped when looking for an empty line or a
// comment, but not when looking for an instruction. The name is matched as a prefix, so
// "qozDelay1000" with no gap is still a delay.
TEST(ScriptLineKind, Cases) {
    struct Case {
        // Lines are raw GBK bytes: A1 A1 is the full-width space, and the typographic quotes
        // further down are A1 B0 and A1 B1.
        const char* line;
        ScriptLineKind kind;
    } cases[] = {
        {"", ScriptLineKind::Empty},
        {"   ", ScriptLineKind::Empty},
        {"\xA1\xA1 \xA1\xA1", ScriptLineKind::Empty},  // full-width spaces
        {"#note", ScriptLineKind::Comment},
        {"   # any text", ScriptLineKind::Comment},
        {"\xA1\xA1#note", ScriptLineKind::Comment},
        {"qozClickImage \"a.png\",1,\"0,0,1,1\",\"-1,-1\",\"0\"", ScriptLineKind::ClickImage},
        {"qozClickImage", ScriptLineKind::ClickImage},
        {"qozRun \"a/.B\",3", ScriptLineKind::Run},
        {"qozCompareImage \"a.png\",1,0,0,1,1", ScriptLineKind::CompareImage},
        {"qozDelay 1000", ScriptLineKind::Delay},
        {"qozDelay1000", ScriptLineKind::Delay},
        // Names count only from the first column and with these capitals.
        {"   qozDelay 1000", ScriptLineKind::Adb},
        {"qozclickimage \"a.png\"", ScriptLineKind::Adb},
        {"\tqozRun \"a/.B\",3", ScriptLineKind::Adb},
        {"shell input tap 100 200", ScriptLineKind::Adb},
        {"\t", ScriptLineKind::Adb},  // a tab is no space
    };
    for (const Case& c : cases) EXPECT_EQ(scriptLineKind(c.line), c.kind) << '"' << c.line << '"';
}

// An empty text has no lines, but a CR LF at the end adds an empty last line: "a\r\nb\r\n" gives
// three. A lone CR or LF stays inside its line.
TEST(SplitScriptLines, AtCrLfOnly) {
    struct Case {
        std::string text;
        Strings lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b", ""}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\r\n", {"", ""}},
        {"a\nb\nc", {"a\nb\nc"}},  // LF alone separates nothing
        {"a\rb", {"a\rb"}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitScriptLines(c.text), c.lines) << c.text;
}

// The name goes, then spaces of both widths at either end. Quotes must be replaced by whole
// characters, not by a plain byte search, which would break the neighbouring characters in the
// last row.
TEST(InstructionArguments, TrimmedAndQuotesMadeAscii) {
    struct Case {
        const char* line;
        const char* arguments;
    } cases[] = {
        {"qozDelay 1000  ", "1000"},
        {"qozDelay\xA1\xA1" "1000\xA1\xA1", "1000"},
        {"qozRun \xA1\xB0" "com.a/.B\xA1\xB1,3", "\"com.a/.B\",3"},
        {"qozCompareImage \xA1\xB0x.png\xA1\xB1,1,0,0,1,1 ", "\"x.png\",1,0,0,1,1"},
        {"qozClickImage", ""},
        // Two GBK characters whose bytes hold A1 B0, the opening quote, across
        // their boundary stay as they are.
        {"qozRun \"\xB0\xA1\xB0\xA1\",1", "\"\xB0\xA1\xB0\xA1\",1"},
    };
    // The kind is passed in as well because it decides whether typographic quotes are converted,
    // as the delay check below shows.
    for (const Case& c : cases)
        EXPECT_EQ(instructionArguments(c.line, scriptLineKind(c.line)), c.arguments) << c.line;
    // qozDelay keeps typographic quotes: it takes no quoted field.
    EXPECT_EQ(instructionArguments("qozDelay \xA1\xB0" "5\xA1\xB1", ScriptLineKind::Delay), "\xA1\xB0" "5\xA1\xB1");
}

// The field is cut out of the caller's string together with both quotes and the rest closes up, so
// calling again gives the next field. When no pair is left the result is empty and the string
// stays as it was.
TEST(TakeQuotedField, CutsWhereFound) {
    std::string text = "a\"one\"b\"two\"c";
    EXPECT_EQ(takeQuotedField(text), "one");
    EXPECT_EQ(text, "ab\"two\"c");
    EXPECT_EQ(takeQuotedField(text), "two");
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(takeQuotedField(text), "");
    EXPECT_EQ(text, "abc");
    // A single quote opens nothing: it stays in the text and no field is returned.
    std::string unpaired = "x\"y";
    EXPECT_EQ(takeQuotedField(unpaired), "");
    EXPECT_EQ(unpaired, "x\"y");
}

// Images, regions and taps belong together by position: image/abc.png is looked for in
// 66,55,100,132 and tapped at 55,55. The exits are a list of their own and may be shorter.
TEST(ParseClickImage, TheHelpPageExample) {
    const ClickImageLine line = parseClickImage(
        "\"image/test.png|image/abc.png\",10,\"54,100,78,130|66,55,100,132\",\"-1,-1|55,55\",\"0\"");
    EXPECT_EQ(line.images, (Strings{"image/test.png", "image/abc.png"}));
    EXPECT_EQ(line.passes, 10);
    EXPECT_EQ(line.regions, (Strings{"54,100,78,130", "66,55,100,132"}));
    EXPECT_EQ(line.taps, (Strings{"-1,-1", "55,55"}));
    EXPECT_EQ(line.exits, (Strings{"0"}));
}

TEST(ParseClickImage, PassCounts) {
    struct Case {
        const char* arguments;
        int passes;
    } cases[] = {
        {"\"a\",3,\"r\",\"t\",\"0\"", 3},
        {"\"a\",,\"r\",\"t\",\"0\"", 0},
        {"\"a\",abc,\"r\",\"t\",\"0\"", 0},
        {"\"a\",2.9,\"r\",\"t\",\"0\"", 2},
        {"\"a\",-4,\"r\",\"t\",\"0\"", -4},
        {"\"a\",7", 0},  // no second comma
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(parseClickImage(c.arguments).passes, c.passes) << c.arguments;
}

TEST(ParseClickImage, BarInsideAGbkCharacterSeparatesNothing) {
    // 0x81 0x7C is one GBK character whose second byte is "|".
    const ClickImageLine line = parseClickImage("\"a\x81\x7C.png|b.png\",1,\"0,0,1,1|0,0,1,1\",\"-1,-1|-1,-1\",\"0\"");
    // Splitting at the raw byte would give three images instead of two and shift b.png away from
    // its region and tap.
    EXPECT_EQ(line.images, (Strings{"a\x81\x7C.png", "b.png"}));
}

// The count is what follows the first comma after the component; a second comma ends it, so "2,9"
// gives 2.
TEST(ParseRun, ComponentAndTries) {
    struct Case {
        const char* arguments;
        const char* component;
        // Stays 0 when the count is missing or not a number, and the interpreter then starts
        // nothing.
        int tries;
    } cases[] = {
        {"\"com.microvirt.launcher/.Launcher\",10", "com.microvirt.launcher/.Launcher", 10},
        {"\"a/.B\" , 3", "a/.B", 3},
        {"\"a/.B\"", "a/.B", 0},  // no comma: no try count
        {"\"a/.B\",", "a/.B", 0},
        {"\"a/.B\",x", "a/.B", 0},
        {"\"a/.B\",2,9", "a/.B", 2},
    };
    for (const Case& c : cases) {
        const RunLine line = parseRun(c.arguments);
        EXPECT_EQ(line.component, c.component) << c.arguments;
        EXPECT_EQ(line.tries, c.tries) << c.arguments;
    }
}

TEST(ParseCompareImage, Fields) {
    const CompareImageLine example = parseCompareImage("\"image/test.png\",10,54,100,78,130");
    // Stops here if the line was not complete, since the fields are worth comparing only then.
    ASSERT_TRUE(example.complete);
    EXPECT_EQ(example.image, "image/test.png");
    // The numbers are compared as one list, so a failure shows all five together.
    EXPECT_EQ((std::vector<int>{example.passes, example.x, example.y, example.x1, example.y1}),
              (std::vector<int>{10, 54, 100, 78, 130}));

    // Spaces after the commas go; those inside the quoted path stay.
    const CompareImageLine spaced = parseCompareImage("\"my image/a b.png\", 2, 1, 2,\xA1\xA1 3, 4");
    ASSERT_TRUE(spaced.complete);
    EXPECT_EQ(spaced.image, "my image/a b.png");
    EXPECT_EQ((std::vector<int>{spaced.passes, spaced.x, spaced.y, spaced.x1, spaced.y1}),
              (std::vector<int>{2, 1, 2, 3, 4}));

    // Six fields are required, the image and five numbers. Here the image is followed by only
    // four, so the last corner value is missing.
    EXPECT_FALSE(parseCompareImage("\"a.png\",1,2,3,4").complete);
    EXPECT_FALSE(parseCompareImage("").complete);
}

// A negative delay becomes 0, unlike a negative pass count, which parseClickImage hands on as it
// is.
TEST(ParseDelayAndRegion, Numbers) {
    EXPECT_EQ(parseDelay("1000"), 1000);
    EXPECT_EQ(parseDelay(""), 0);
    EXPECT_EQ(parseDelay("abc"), 0);
    EXPECT_EQ(parseDelay("-5"), 0);
    // The corners come back through these references, and the result tells whether four numbers
    // were there.
    int x = 0, y = 0, x1 = 0, y1 = 0;
    ASSERT_TRUE(parseRegion("54,100,78,130", x, y, x1, y1));
    EXPECT_EQ((std::vector<int>{x, y, x1, y1}), (std::vector<int>{54, 100, 78, 130}));
    // Only the result is checked for a bad region; the tests promise nothing about what the four
    // variables hold afterwards.
    EXPECT_FALSE(parseRegion("1,2,3", x, y, x1, y1));
    EXPECT_FALSE(parseRegion("", x, y, x1, y1));
}

// Forward slashes in the script's path become backslashes at every level, and one backslash joins
// it to the folder. imageTmp is also the folder templateSavePath uses, so a saved template can be
// named in a script by its relative path.
TEST(TemplateFilePath, RelativeToTheProgramFolder) {
    EXPECT_EQ(templateFilePath("C:\\prog", "imageTmp/a.png"), "C:\\prog\\imageTmp\\a.png");
    EXPECT_EQ(templateFilePath("C:\\prog", "imageTmp\\a.png"), "C:\\prog\\imageTmp\\a.png");
    EXPECT_EQ(templateFilePath("C:\\prog", "a/b/c.png"), "C:\\prog\\a\\b\\c.png");
}

}  // namespace
