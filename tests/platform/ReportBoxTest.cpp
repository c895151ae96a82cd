// What the box under a report says: the report's own line, and under it the file that the code
// reading it named, only while that code runs.
#include "platform/ReportBox.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

const std::string Line = "Error: File not found";
const std::string Hint =
    "To see what to do about it, drop the folder that holds data on show-assets.exe.";

TEST(ReportBox, TheLineAloneWithoutASubject) {
    EXPECT_EQ(reportBoxText(Line), Line);
}

TEST(ReportBox, TheInnermostSubjectIsNamedUnderTheLineWhileItLives) {
    int asked = 0;
    {
        const ReportSubject outer([&] {
            ++asked;
            return std::string("data/fast.mp3: missing");
        });
        {
            const ReportSubject inner([] { return std::string("data/zvq.tga: cut short"); });
            EXPECT_EQ(reportBoxText(Line), Line + "\n\ndata/zvq.tga: cut short\n\n" + Hint);
        }
        EXPECT_EQ(asked, 0) << "described before a box asked";
        EXPECT_EQ(reportBoxText(Line), Line + "\n\ndata/fast.mp3: missing\n\n" + Hint);
        EXPECT_EQ(asked, 1);
    }
    EXPECT_EQ(reportBoxText(Line), Line);
}

// A subject with nothing to say (the file is good by now), or whose description fails, leaves
// the line as it is: the program is ending, and the line is what counts.
TEST(ReportBox, ASubjectWithNothingToSayLeavesTheLineAlone) {
    {
        const ReportSubject good([] { return std::string(); });
        EXPECT_EQ(reportBoxText(Line), Line);
    }
    {
        const ReportSubject failing([]() -> std::string { throw std::runtime_error("gone"); });
        EXPECT_EQ(reportBoxText(Line), Line);
    }
}

} // namespace
