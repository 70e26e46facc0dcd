// The safe formatter: language formats are filled only when their placeholders fit the call site.
#include "safe_format.h"

#include "qstring_print.h"

#include <gtest/gtest.h>

namespace {
// kDefault is the fallback format: every rejected row expects it filled with kPath, so it holds
// one %s and fits the single string argument.
const QString kDefault = QStringLiteral("Bad avi file : %s");
// The path has 18 characters, which fixes the expected text of the width and precision rows below.
const QString kPath = QStringLiteral("/home/u/V00001.avi");

struct Case
{
    const char* name;
    const char* format;
    const char* expected;
};

class SafeFormatTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(SafeFormatTest, FillsMatchingFormatsAndFallsBackOtherwise)
{
    const Case& c = GetParam();
    // Every row passes the one string kPath; the row's format is used only when its placeholders
    // take exactly that one string, otherwise kDefault is filled instead.
    EXPECT_EQ(SafeFormat(QString::fromUtf8(c.format), kDefault, {kPath}), QString::fromUtf8(c.expected));
}

// Worked rows: "[%-20s]" pads the 18-character path with 2 spaces on the right, and "%.5s" keeps
// its first five characters, "/home"; each row whose format does not fit one string falls back to
// the default text.
INSTANTIATE_TEST_SUITE_P(
    Table, SafeFormatTest,
    ::testing::Values(Case{"translated", "Unreadable movie: %s.", "Unreadable movie: /home/u/V00001.avi."},
                      Case{"percent_sign", "100%% bad: %s", "100% bad: /home/u/V00001.avi"},
                      Case{"width_and_left_align", "[%-20s]", "[/home/u/V00001.avi  ]"},
                      Case{"precision_cuts_text", "%.5s", "/home"},
                      Case{"integer_placeholder", "Bad file %d", "Bad avi file : /home/u/V00001.avi"},
                      Case{"two_placeholders", "%s and %s", "Bad avi file : /home/u/V00001.avi"},
                      Case{"no_placeholder", "Bad file", "Bad avi file : /home/u/V00001.avi"},
                      Case{"pointer_write", "%n%s", "Bad avi file : /home/u/V00001.avi"},
                      Case{"star_width", "%*s", "Bad avi file : /home/u/V00001.avi"},
                      Case{"lone_percent_at_end", "%s %", "Bad avi file : /home/u/V00001.avi"},
                      Case{"absurd_width", "%999999999s", "Bad avi file : /home/u/V00001.avi"},
                      Case{"unknown_conversion", "%s %y", "Bad avi file : /home/u/V00001.avi"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SafeFormat, FormatsNumbersByKind)
{
    // "%05d" pads 7 with zeros to five digits, and "%.3d" gives 50 at least three digits, "050",
    // so "1,050 KB".
    EXPECT_EQ(SafeFormat(QStringLiteral("I%05d"), {}, {7}), QStringLiteral("I00007"));
    EXPECT_EQ(SafeFormat(QStringLiteral("%d,%.3d KB"), {}, {1, 50}), QStringLiteral("1,050 KB"));
    // A long argument fits %ld, and %x prints 255 in lower-case hex, "ff".
    EXPECT_EQ(SafeFormat(QStringLiteral("%ld items, %x"), {}, {-3L, 255}), QStringLiteral("-3 items, ff"));
    EXPECT_EQ(SafeFormat(QStringLiteral("%.2f fps"), {}, {29.97}), QStringLiteral("29.97 fps"));
    // %c takes an integer code and yields that single character.
    EXPECT_EQ(SafeFormat(QStringLiteral("%c"), {}, {0x263A}), QString(QChar(0x263A)));
    // A double where an integer is expected is a mismatch, not a conversion.
    EXPECT_EQ(SafeFormat(QStringLiteral("%d"), QStringLiteral("%f"), {1.5}), QStringLiteral("1.500000"));
}

TEST(SafeFormat, BrokenDefaultIsReturnedAsItIs)
{
    // When the default does not fit the arguments either (two %d for one string), it comes back
    // unfilled, exactly as given.
    EXPECT_EQ(SafeFormat(QStringLiteral("%d"), QStringLiteral("%d %d"), {QStringLiteral("x")}),
              QStringLiteral("%d %d"));
}
} // namespace
