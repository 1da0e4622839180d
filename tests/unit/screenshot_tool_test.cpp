// The screenshot assistant's texts: the typed rectangle, the picker, the file name.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "device/screenshot_tool.h"
#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace {

// At least four comma-separated parts are needed and further ones are ignored. A part without a
// leading number counts as 0, so "1,2,3," is valid with an empty fourth part while "1,2,3" is not.
TEST(ParseCaptureRange, FirstFourPartsAsIntegers) {
    const struct {
        std::string text;
        std::optional<CaptureRange> range;
    } cases[] = {
        {"10,20,110,220", CaptureRange{10, 20, 110, 220}},
        {"1,2,3,4,5", CaptureRange{1, 2, 3, 4}},
        {"10.9,20.5,30.99,40", CaptureRange{10, 20, 30, 40}},
        {"x,2,,4", CaptureRange{0, 2, 0, 4}},
        {" 7, 8 ,9,10", CaptureRange{7, 8, 9, 10}},
        {"1,2,3,", CaptureRange{1, 2, 3, 0}},
        {"-5,0,3,3", CaptureRange{-5, 0, 3, 3}},
        {"1,2,3", std::nullopt},
        {"1 2 3 4", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<CaptureRange> got = parseCaptureRange(c.text);
        ASSERT_EQ(got.has_value(), c.range.has_value()) << c.text;
        // The assertion above has already stopped on a mismatch, so past this point both sides
        // hold a range.
        if (!got) continue;
        EXPECT_EQ(got->x, c.range->x) << c.text;
        EXPECT_EQ(got->y, c.range->y) << c.text;
        EXPECT_EQ(got->x1, c.range->x1) << c.text;
        EXPECT_EQ(got->y1, c.range->y1) << c.text;
    }
}

// Fills only the cells named here; the others keep the default of InstanceRow.
InstanceRow row(const std::string& name, const std::string& state, const std::string& port) {
    InstanceRow r;
    r.cells[kColumnName] = name;
    r.cells[kColumnRunState] = state;
    r.cells[kColumnAdbPort] = port;
    return r;
}

TEST(ScreenshotPicker, OneItemPerRunningRowInListOrder) {
    const std::vector<InstanceRow> rows = {
        row("MEmu_2", "开机中", "21523"),
        row("MEmu", "已关机", "21503"),
        // A boot in progress is not running yet, though its text holds the running one.
        row("MEmu_3", "正在开机中", "21533"),
        row("多开1", "开机中", "21513"),
    };
    // The state has to match as a whole, or the booting row would slip in. The port stands first
    // in brackets, which lets pickedPort cut it out again.
    EXPECT_EQ(screenshotPickerItems(rows), (std::vector<std::string>{"[21523]MEmu_2", "[21513]多开1"}));
    EXPECT_TRUE(screenshotPickerItems({}).empty());
}

TEST(ScreenshotPicker, PortOfThePickedItem) {
    // This is the text screenshotPickerItems builds, so the two formats must change together.
    EXPECT_EQ(pickedPort("[21523]MEmu_2"), "21523");
    EXPECT_EQ(pickedPort("[]x"), "");
    EXPECT_EQ(pickedPort(""), "");
}

// The range text goes into the file name unparsed: the leading space, the fraction and the fifth
// part are all kept.
TEST(TemplateSavePath, NamedAfterTheRangeTextAsTyped) {
    EXPECT_EQ(templateSavePath("C:\\mnq", "10,20,110,220"), "C:\\mnq\\imageTmp\\10,20,110,220.png");
    EXPECT_EQ(templateSavePath("C:\\mnq", " 1.5,2,3,4,x"), "C:\\mnq\\imageTmp\\ 1.5,2,3,4,x.png");
    EXPECT_EQ(templateFolder("C:\\mnq"), "C:\\mnq\\imageTmp");
}

// Only a text that names a file in the template folder is saved; what the
// old name would have written elsewhere or Windows refuses writes nothing.
TEST(SaveTemplate, WritesOnlyANameInTheTemplateFolder) {
    TempFolder root("shot");
    root.makeFolders("a\\b\\program");
    const std::string program = root / "a\\b\\program";
    const struct {
        std::string range;
        TemplateSave outcome;
    } cases[] = {
        {"10,20,110,220", TemplateSave::Saved},
        {" -1.5, +2 ,3,4,5", TemplateSave::Saved},
        {"..\\..\\x,1,1,1", TemplateSave::Refused},
        {"../x,1,1,1", TemplateSave::Refused},
        {"1/2/3/4", TemplateSave::Refused},
        {"?", TemplateSave::Refused},
        {"1:2,3,4", TemplateSave::Refused},
        {"1,2,3,4*", TemplateSave::Refused},
        {"1,2,3,4\t", TemplateSave::Refused},
        {"x,1,1,1", TemplateSave::Refused},
        {"一,1,1,1", TemplateSave::Refused},
        {std::string("1,2\0,3,4", 8), TemplateSave::Refused},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(saveTemplate(program, c.range, "png bytes"), c.outcome) << c.range;
        std::string bytes;
        const bool written = platform::readWholeFile(templateSavePath(program, c.range), bytes);
        EXPECT_EQ(written, c.outcome == TemplateSave::Saved) << c.range;
    }
    // Every file written lies in the template folder.
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TempFolder::nativePath(root.path()))) {
        if (!entry.is_regular_file()) continue;
        ++files;
        EXPECT_EQ(entry.path().parent_path().filename(), "imageTmp") << entry.path();
    }
    EXPECT_EQ(files, 2);
}

TEST(SaveTemplate, AWriteThatFailsSaysSo) {
    TempFolder root("shot");
    // The program folder's "imageTmp" is a file: no folder, no template in it.
    root.makeFolders("program");
    root.write("program\\imageTmp", "in the way");
    EXPECT_EQ(saveTemplate(root / "program", "1,2,3,4", "png bytes"), TemplateSave::Failed);
}

}  // namespace
