// Profile files: the classic sectioned format, read and written through Profile.
#include "profile.h"

#include "qstring_print.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
// A file that cannot be opened reads as "<missing>", which no expected content equals.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class ProfileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // path is declared after dir, so dir already exists when the path is built from it.
    QString path = dir.filePath(QStringLiteral("test.ini"));
};

const QByteArray kFixture = "; a comment\r\n"
                            "orphan=before any section\r\n"
                            "[common]\r\n"
                            "Stand by = Ready now\r\n"
                            "Clip view.x=12px\r\n"
                            "trailing=enable \r\n"
                            "empty=\r\n"
                            "negative=-3\r\n"
                            "huge=99999999999\r\n"
                            "word=abc\r\n"
                            "[Other]\n" // an LF line among CRLF lines
                            "key=other\n"
                            "[COMMON]\r\n"
                            "late=a second section of the same name is not read\r\n";

struct ReadCase
{
    const char* name;
    const char* section;
    const char* key;
    const char* expected;
};

class ProfileReadTest : public ProfileTest, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(ProfileReadTest, ReadsStrings)
{
    writeAll(path, kFixture);
    const ReadCase& c = GetParam();
    // The "<default>" fallback tells a missing key apart from one whose value is empty.
    EXPECT_EQ(Profile(path).GetProfileString(c.section, c.key, "<default>"), QString::fromUtf8(c.expected));
}

// Each case's name field becomes the test name, so a failure names the case.
INSTANTIATE_TEST_SUITE_P(Table, ProfileReadTest,
                         ::testing::Values(ReadCase{"section_any_case", "Common", "Stand by", "Ready now"},
                                           ReadCase{"key_any_case", "COMMON", "STAND BY", "Ready now"},
                                           ReadCase{"key_with_dot", "common", "clip view.x", "12px"},
                                           ReadCase{"trailing_blank_kept", "common", "trailing", "enable "},
                                           ReadCase{"empty_value_is_not_missing", "common", "empty", ""},
                                           ReadCase{"lf_line", "other", "key", "other"},
                                           ReadCase{"missing_key", "common", "nothing", "<default>"},
                                           ReadCase{"missing_section", "none", "key", "<default>"},
                                           ReadCase{"line_before_sections", "", "orphan", "<default>"},
                                           ReadCase{"only_first_section_counts", "common", "late",
                                                    "<default>"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, ReadsIntegersFromLeadingDigits)
{
    writeAll(path, kFixture);
    const Profile p(path);
    // Integers come from leading digits: "12px" gives 12 and "-3" gives -3. "abc" is present but
    // has no digits, so it gives 0. An empty or missing value gives the default, 7. "99999999999"
    // is clamped to 2147483647.
    EXPECT_EQ(p.GetProfileInt("common", "clip view.x", 7), 12);
    EXPECT_EQ(p.GetProfileInt("common", "negative", 7), -3);
    EXPECT_EQ(p.GetProfileInt("common", "word", 7), 0);
    EXPECT_EQ(p.GetProfileInt("common", "empty", 7), 7);
    EXPECT_EQ(p.GetProfileInt("common", "missing", 7), 7);
    EXPECT_EQ(p.GetProfileInt("common", "huge", 7), 2147483647);
}

TEST_F(ProfileTest, CutsLongValuesTo199Characters)
{
    const QByteArray value(250, 'x');
    writeAll(path, "[Common]\nlong=" + value + "\n");
    const Profile p(path);
    EXPECT_EQ(p.GetProfileString("Common", "long", ""), QString(199, QLatin1Char('x')));
    // Find returns the raw stored value at its full 250 characters. Only GetProfileString cuts to
    // 199, and it cuts a long default the same way.
    EXPECT_EQ(p.Find("Common", "long")->size(), 250);
    EXPECT_EQ(p.GetProfileString("Common", "missing", QString(300, QLatin1Char('d'))).size(), 199);
}

TEST_F(ProfileTest, MissingFileGivesDefaultsAndFirstWriteCreatesIt)
{
    const Profile p(path);
    EXPECT_EQ(p.GetProfileString("S", "k", "def"), QStringLiteral("def"));
    EXPECT_EQ(p.GetProfileInt("S", "k", 5), 5);
    EXPECT_TRUE(p.WriteProfileString("Pool param", "Video.max", "64"));
    // The first write creates the file with LF line endings, a new section and the key.
    EXPECT_EQ(readAll(path), QByteArray("[Pool param]\nVideo.max=64\n"));
    // The new value reads back with the section and key in a different case.
    EXPECT_EQ(p.GetProfileInt("pool PARAM", "video.MAX", 0), 64);
}

TEST_F(ProfileTest, WriteReplacesOrAddsAndKeepsEveryOtherLine)
{
    writeAll(path, "; keep me\r\n[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3");
    const Profile p(path);
    EXPECT_TRUE(p.WriteProfileInt("a", "Y", 20));       // replaced in place
    EXPECT_TRUE(p.WriteProfileString("A", "new", "n")); // after the section's last line, before the blank
    EXPECT_TRUE(p.WriteProfileString("B", "w", "4"));   // the file's last line had no line break
    EXPECT_TRUE(p.WriteProfileString("C", "v", "5"));   // a new section at the end, in the file's line ending
    // The replaced line takes the key as written in the call, "Y", not the file's "y". Every added
    // line uses the file's CRLF ending.
    EXPECT_EQ(readAll(path),
              QByteArray("; keep me\r\n[A]\r\nx=1\r\nY=20\r\nnew=n\r\n\r\n[B]\r\nz=3\r\nw=4\r\n"
                         "[C]\r\nv=5\r\n"));
}

TEST_F(ProfileTest, RefusesWhatALineCannotHoldAndChangesNothing)
{
    writeAll(path, "[A]\nx=1\n");
    const Profile p(path);
    // A line break in the value, '=' in the key, ']' in the section, an empty section and a
    // leading blank in the key are each refused, and the file is left byte for byte as it was.
    EXPECT_FALSE(p.WriteProfileString("A", "x", "two\nlines"));
    EXPECT_FALSE(p.WriteProfileString("A", "a=b", "1"));
    EXPECT_FALSE(p.WriteProfileString("A]", "x", "1"));
    EXPECT_FALSE(p.WriteProfileString("", "x", "1"));
    EXPECT_FALSE(p.WriteProfileString("A", " x", "1"));
    EXPECT_EQ(readAll(path), QByteArray("[A]\nx=1\n"));
}

TEST_F(ProfileTest, WriteIsAtomicAndFailsCleanlyWhereItCannotWrite)
{
    const Profile p(path);
    EXPECT_TRUE(p.WriteProfileString("A", "x", "1"));
    // Only the profile itself is left: no temporary file beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("test.ini")});
    EXPECT_FALSE(
        Profile(dir.filePath(QStringLiteral("missing/dir/x.ini"))).WriteProfileString("A", "x", "1"));
    // A write fails for a folder that does not exist, and for a Profile built with no path.
    EXPECT_FALSE(Profile().WriteProfileString("A", "x", "1"));
}

TEST_F(ProfileTest, WrittenValuesReadBackAsTheyWere)
{
    const Profile p(path);
    // Backslashes, quotes, ';', '=', non-ASCII letters and a trailing blank all survive a write
    // followed by a read.
    const QString value = QStringLiteral("C:\\a \"quoted\" ; path=with équals ");
    ASSERT_TRUE(p.WriteProfileString("Sect", "key", value));
    EXPECT_EQ(p.GetProfileString("sect", "KEY", ""), value);
}
} // namespace
