// Paths, names, sizes, errors and the message box of the application core.
#include "app_actions.h"
#include "app_paths.h"
#include "app_profiles.h"
#include "error.h"
#include "file_naming.h"
#include "message_box.h"

#include "qstring_print.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {
void touch(const QString& path, const QByteArray& bytes = {})
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Points the module directory and TMPDIR at private folders for one test.
class Home : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("CINEFOLD_HOME", QFile::encodeName(home.path() + QStringLiteral("/")));
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    }
    void TearDown() override
    {
        qunsetenv("CINEFOLD_HOME");
        qunsetenv("TMPDIR");
        ReleaseAppProfiles();
    }
    QTemporaryDir home;
    QTemporaryDir tmp;
};

TEST_F(Home, WellKnownPathsFollowTheModuleAndTemporaryDirectories)
{
    EXPECT_EQ(ModuleDir(), home.path()); // no trailing '/', case kept
    EXPECT_EQ(SettingsFile(), home.path() + QStringLiteral("/qCinefold.ini"));
    EXPECT_EQ(DefaultLanguageFile(), home.path() + QStringLiteral("/qCinefold.str.us"));
    EXPECT_EQ(ResultPoolDir(), home.path() + QStringLiteral("/result_pool"));
    EXPECT_EQ(TempDir(), tmp.path() + QStringLiteral("/q_temp-") + QString::number(getuid()));
    EXPECT_EQ(SettingsProfile().path(), SettingsFile());
    EXPECT_EQ(LanguageProfile().path(), DefaultLanguageFile());
}

TEST_F(Home, TemporaryDirectoryIsPrivate)
{
    ASSERT_TRUE(MakeTempDir());
    struct stat st
    {
    };
    ASSERT_EQ(stat(QFile::encodeName(TempDir()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // An existing directory of ours that others could read is tightened.
    chmod(QFile::encodeName(TempDir()).constData(), 0777);
    ASSERT_TRUE(MakeTempDir());
    ASSERT_EQ(stat(QFile::encodeName(TempDir()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A symbolic link planted under the name is not our directory.
    QDir(TempDir()).removeRecursively();
    QFile::link(home.path(), TempDir());
    EXPECT_FALSE(MakeTempDir());
}

TEST_F(Home, DeleteTempFilesEmptiesOnlyTheTopLevelAndKeepsTheLock)
{
    ASSERT_TRUE(MakeTempDir());
    const QDir temp(TempDir());
    touch(temp.filePath(QStringLiteral("~render.tmp")));
    touch(temp.filePath(QStringLiteral(".hidden")));
    touch(SingleInstanceLockFile());
    temp.mkdir(QStringLiteral("sub"));
    touch(temp.filePath(QStringLiteral("sub/inner")));
    DeleteTempFiles();
    EXPECT_EQ(temp.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("qCinefoldSem.lock"), QStringLiteral("sub")}));
    EXPECT_TRUE(QFile::exists(temp.filePath(QStringLiteral("sub/inner"))));
}

TEST_F(Home, LanguageStringsComeFromTheInstalledProfileWithDefaults)
{
    touch(home.filePath(QStringLiteral("fr.str")),
          "[Common]\nStand by=Prêt\n[String format]\nAviObj assert=Bad %d\n");
    EXPECT_EQ(LangString("Common", "Stand by", "Ready"), QStringLiteral("Ready")); // no language file yet
    SetAppProfiles(SettingsFile(), home.filePath(QStringLiteral("fr.str")));
    EXPECT_EQ(LangString("common", "stand by", "Ready"), QStringLiteral("Prêt"));
    // The language text has a wrong placeholder: the call site's default is used.
    EXPECT_EQ(LangFormat("String format", "AviObj assert", QStringLiteral("Bad avi file : %s"), {"a.avi"}),
              QStringLiteral("Bad avi file : a.avi"));
}

TEST(PathParts, Table)
{
    struct Case
    {
        const char* path;
        const char* extension;
        const char* directory;
        const char* fileName;
    };
    const Case cases[] = {
        {"/a/b.bmp", "bmp", "/a", "b.bmp"},
        {"/a/movie.v2.avi", "avi", "/a", "movie.v2.avi"},
        {"/a.dir/noext", "", "/a.dir", "noext"},
        {"/root.avi", "avi", "/", "root.avi"},
        {"/a/b/", "", "/a/b", ""},
    };
    for (const Case& c : cases) {
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(PathExtension(path), QString::fromUtf8(c.extension)) << c.path;
        EXPECT_EQ(PathDirectory(path), QString::fromUtf8(c.directory)) << c.path;
        EXPECT_EQ(PathFileName(path), QString::fromUtf8(c.fileName)) << c.path;
    }
    EXPECT_EQ(PathDirectory(QStringLiteral("bare.bmp")), WorkingDir());
}

TEST(SizeText, Table)
{
    const std::pair<qint64, const char*> cases[] = {
        {0, "0 bytes"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {1500, "1 KB"},
        {1501, "2 KB"},
        {999999, "1000 KB"},
        {1000000, "1,000 KB"},
        {1234567, "1,234 KB"},
        {1050000, "1,050 KB"},
        {1000500, "1,000 KB"},
        {2147483647, "2147,483 KB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(SizeText(bytes), QString::fromUtf8(text)) << bytes;
}

TEST(FallbackName, IsCfWithFourDigitsBelowOneThousand)
{
    const QString name = FallbackName();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^CF_0\\d{3}$")).match(name).hasMatch())
        << qPrintable(name);
}

TEST(UnusedName, NeverNamesAnExistingFile)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    EXPECT_EQ(UnusedName(d, QStringLiteral("I00001"), QStringLiteral("bmp")), QStringLiteral("I00001"));
    touch(JoinName(d, QStringLiteral("I00001"), QStringLiteral("bmp")));
    touch(JoinName(d, QStringLiteral("I00001-2"), QStringLiteral("bmp")));
    QFile::link(d + QStringLiteral("/nowhere"),
                JoinName(d, QStringLiteral("I00001-3"), QStringLiteral("bmp")));
    EXPECT_EQ(UnusedName(d, QStringLiteral("I00001"), QStringLiteral("bmp")), QStringLiteral("I00001-4"));
    EXPECT_EQ(UnusedName(d, QStringLiteral("I00001"), QStringLiteral("avi")), QStringLiteral("I00001"));
}

TEST(FileSizeOf, GivesTheSizeOrShowsWhyNotAndGivesZero)
{
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("f")), QByteArray(1234, 'x'));
    MessageBoxRecorder boxes;
    EXPECT_EQ(FileSizeOf(dir.filePath(QStringLiteral("f"))), 1234);
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(FileSizeOf(dir.filePath(QStringLiteral("missing"))), 0);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("No such file or directory"));
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Cinefold"));
}

TEST(ErrorCount, CountsRaisedErrorsUntilTheyAreHandled)
{
    const int before = Error::count;
    const Error prepared("FileDeSerializer()");
    EXPECT_EQ(prepared.text(), QStringLiteral("Warning! FileDeSerializer()"));
    check(true, prepared);
    EXPECT_EQ(Error::count, before); // a check that passes raises nothing
    try {
        check(false, prepared);
        FAIL() << "check(false) returned";
    } catch (const Error& e) {
        EXPECT_EQ(e.text(), prepared.text());
        EXPECT_EQ(Error::count, before + 1);
        Error::handled();
    }
    EXPECT_EQ(Error::count, before);
}

TEST(MessageBox, RecorderAnswersFromItsQueueAndTheDefaultNeverBlocks)
{
    {
        MessageBoxRecorder boxes;
        boxes.answer(MsgResult::No);
        EXPECT_EQ(ShowMessageBox(QStringLiteral("Quit?"), MsgButtons::YesNo), MsgResult::No);
        EXPECT_EQ(ShowMessageBox(QStringLiteral("Again?"), MsgButtons::YesNoCancel), MsgResult::Yes);
        EXPECT_EQ(ShowMessageBox(QStringLiteral("Sure?"), MsgButtons::OkCancel, MsgIcon::Question,
                                 MsgResult::Cancel),
                  MsgResult::Cancel);
        EXPECT_EQ(boxes.texts(),
                  (QStringList{QStringLiteral("Quit?"), QStringLiteral("Again?"), QStringLiteral("Sure?")}));
        EXPECT_EQ(boxes.shown()[1].caption, AppName());
    }
    // Without a handler the default button answers at once.
    EXPECT_EQ(ShowMessageBox(QStringLiteral("(printed to stderr by the test)"), MsgButtons::RetryCancel),
              MsgResult::Retry);
}
} // namespace
