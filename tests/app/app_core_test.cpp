// Paths, names, sizes, errors and the message box of the application core.
#include "app_actions.h"
#include "app_paths.h"
#include "app_profiles.h"
#include "error.h"
#include "file_naming.h"
#include "message_box.h"
#include "profile.h"
#include "regular_file.h"

#include "qstring_print.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Creates or truncates the file and writes the bytes, so the default gives an empty file. An
// ASSERT in a void helper returns only from the helper: gtest records the failure, but the calling
// test goes on.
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
    // A trailing slash is put on CINEFOLD_HOME on purpose, so the paths test can show that
    // ModuleDir drops it. A new fixture is built for every test, so each test gets fresh home and
    // tmp folders.
    void SetUp() override
    {
        qputenv("CINEFOLD_HOME", QFile::encodeName(home.path() + QStringLiteral("/")));
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    }
    // The profiles are released after the variables are cleared, so the next test does not start
    // with the profiles this test installed through SetAppProfiles.
    void TearDown() override
    {
        qunsetenv("CINEFOLD_HOME");
        qunsetenv("TMPDIR");
        ReleaseAppProfiles();
    }
    // Both folders are members, so they outlive TearDown and are deleted with the fixture.
    QTemporaryDir home;
    QTemporaryDir tmp;
};

TEST_F(Home, WellKnownPathsFollowTheModuleAndTemporaryDirectories)
{
    // SetUp gave home.path() plus "/", so this equality shows that the slash is removed.
    EXPECT_EQ(ModuleDir(), home.path()); // no trailing '/', case kept
    EXPECT_EQ(SettingsFile(), home.path() + QStringLiteral("/qCinefold.ini"));
    EXPECT_EQ(DefaultLanguageFile(), home.path() + QStringLiteral("/qCinefold.str.us"));
    EXPECT_EQ(ResultPoolDir(), home.path() + QStringLiteral("/result_pool"));
    // The real user id is appended, so with uid 1000 the folder is "<tmp>/q_temp-1000", and users
    // who share one TMPDIR get separate folders.
    EXPECT_EQ(TempDir(), tmp.path() + QStringLiteral("/q_temp-") + QString::number(getuid()));
    // No SetAppProfiles call has run, so the profiles still point at the settings file and the
    // default language file.
    EXPECT_EQ(SettingsProfile().path(), SettingsFile());
    EXPECT_EQ(LanguageProfile().path(), DefaultLanguageFile());
}

TEST_F(Home, TemporaryDirectoryIsPrivate)
{
    // Masking st_mode with 0777 keeps only the permission bits and drops the file-type bits that
    // stat also reports.
    ASSERT_TRUE(MakeTempDir());
    struct stat st
    {
    };
    ASSERT_EQ(stat(QFile::encodeName(TempDir()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // An empty notice means the wanted folder was used and there was no fallback.
    EXPECT_EQ(TempDirNotice(), QString());
    // An existing directory of ours that others could read is tightened.
    chmod(QFile::encodeName(TempDir()).constData(), 0777);
    // A second MakeTempDir on our own 0777 folder must succeed and bring it back to 0700, rather
    // than refuse it or move elsewhere.
    ASSERT_TRUE(MakeTempDir());
    ASSERT_EQ(stat(QFile::encodeName(TempDir()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// What a folder holds, with every file's bytes and the targets of links: to see that nothing changed.
QStringList Snapshot(const QString& dir)
{
    QStringList lines;
    // Hidden and system entries are included and subfolders are walked. Without
    // QDirIterator::FollowSymlinks, a link to a folder is listed but not entered.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QString line = info.filePath();
        // The link test comes before isFile because QFileInfo::isFile follows links, so a link to
        // a file would otherwise be recorded with its target's bytes.
        if (info.isSymLink()) {
            line += QStringLiteral(" -> ") + info.symLinkTarget();
        } else if (info.isFile()) {
            QFile f(info.filePath());
            // A file that cannot be opened keeps only its path, so it still appears in the
            // snapshot.
            if (f.open(QIODevice::ReadOnly))
                line += QStringLiteral(" = ") + QString::fromLatin1(f.readAll().toHex());
        }
        lines << line;
    }
    // Sorting removes any dependence on iteration order, so two snapshots are equal exactly when
    // the entries, link targets and bytes match.
    lines.sort();
    return lines;
}

// Somebody else's folder under our name, a link to a folder of precious files, links inside our own
// folder named like the program's files: the program never empties, writes or reads through them.
TEST_F(Home, HostileTemporaryFoldersChangeNothingOutside)
{
    // The runtime folder is made 0700 and named in XDG_RUNTIME_DIR, because the refused kinds are
    // expected to fall back inside it.
    QTemporaryDir runtime;
    QTemporaryDir precious;
    ASSERT_EQ(chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // Precious holds a file with the same name as the program's picture, plus a folder, so any
    // write, deletion or read through a link would show in its snapshot.
    touch(precious.filePath(QStringLiteral("holiday.avi")), "precious movie");
    touch(precious.filePath(QStringLiteral("$cvt_exe.bmp")), "precious picture");
    QDir(precious.path()).mkdir(QStringLiteral("album"));
    touch(precious.filePath(QStringLiteral("album/page.bmp")), "page");
    // The path the program would use first is taken once, before any folder exists, and is rebuilt
    // in a different hostile form on each pass.
    const QString wanted = DefaultTempDir();

    enum Kind
    {
        OtherOwner,
        LinkToFolder,
        LinksInside
    };
    for (const Kind kind : {OtherOwner, LinkToFolder, LinksInside}) {
        SCOPED_TRACE(int(kind));
        // QFile::remove first takes away a link or file left by the previous kind, so
        // removeRecursively then meets only a real folder or nothing.
        QFile::remove(wanted);
        QDir(wanted).removeRecursively();
        switch (kind) {
        case OtherOwner:
            if (getuid() != 0) continue; // only root can give a folder away
            ASSERT_TRUE(QDir().mkdir(wanted));
            touch(wanted + QStringLiteral("/theirs.txt"), "their file");
            // Both the file and the folder are given a uid and gid that differ from the test's own
            // uid, which is 0 here. The folder is then opened to 0777, so it is writable but not
            // ours.
            ASSERT_EQ(
                chown(QFile::encodeName(wanted + QStringLiteral("/theirs.txt")).constData(), 65534, 65534),
                0);
            ASSERT_EQ(chown(QFile::encodeName(wanted).constData(), 65534, 65534), 0);
            ASSERT_EQ(chmod(QFile::encodeName(wanted).constData(), 0777), 0);
            break;
        case LinkToFolder:
            // Here the wanted path itself is a link to the precious folder.
            ASSERT_TRUE(QFile::link(precious.path(), wanted));
            break;
        case LinksInside:
            // Our own folder, left open by an older version: links were planted before it was tightened.
            ASSERT_TRUE(QDir().mkdir(wanted));
            ASSERT_EQ(chmod(QFile::encodeName(wanted).constData(), 0777), 0);
            // Three links with the program's file names point at the precious picture, and "album"
            // points at the precious folder. They sit in a 0777 folder that MakeTempDir will find
            // already there.
            for (const char* name : {"$cvt_exe.bmp", "~render.tmp", "old.bmp"})
                ASSERT_TRUE(QFile::link(precious.filePath(QStringLiteral("$cvt_exe.bmp")),
                                        wanted + QLatin1Char('/') + QLatin1String(name)));
            ASSERT_TRUE(
                QFile::link(precious.filePath(QStringLiteral("album")), wanted + QStringLiteral("/album")));
            break;
        }
        // The OtherOwner folder gets its own snapshot because it is the only kind where the wanted
        // path is a real folder that must stay untouched.
        const QStringList before = Snapshot(precious.path());
        const QStringList theirs = kind == OtherOwner ? Snapshot(wanted) : QStringList();

        ASSERT_TRUE(MakeTempDir());
        const QString temp = TempDir();
        // In LinksInside the folder is ours, so it is kept without a notice. The other two kinds
        // must fall back under the runtime folder, with a notice naming the refused path.
        if (kind == LinksInside) {
            EXPECT_EQ(temp, wanted);
            EXPECT_EQ(TempDirNotice(), QString());
        } else {
            EXPECT_NE(temp, wanted);
            EXPECT_TRUE(temp.startsWith(runtime.path() + QLatin1Char('/'))) << temp.toStdString();
            EXPECT_TRUE(TempDirNotice().contains(wanted)) << TempDirNotice().toStdString();
        }
        struct stat st
        {
        };
        // lstat, not stat, so the check proves that temp itself is a directory, not a link to one,
        // and that it is owned by us with mode 0700.
        ASSERT_EQ(lstat(QFile::encodeName(temp).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, getuid());
        EXPECT_EQ(st.st_mode & 0777, 0700u);

        // What the program does there: empty it, write the exe picture and a project file, read them.
        DeleteTempFiles();
        // In LinksInside a link already has this name. The write must replace the link itself, not
        // write through it into the precious picture.
        EXPECT_TRUE(WriteFileAtomically(temp + QStringLiteral("/$cvt_exe.bmp"), "new picture"));
        // This also meets a planted link named "~render.tmp". The read that follows gets "1" from
        // the new file that replaced the link.
        EXPECT_TRUE(
            Profile(temp + QStringLiteral("/~render.tmp")).WriteProfileString("Project", "Count", "1"));
        EXPECT_EQ(Profile(temp + QStringLiteral("/~render.tmp")).GetProfileString("Project", "Count", ""),
                  QStringLiteral("1"));
        // The final listing keeps "album" and "old.bmp" but not the two replaced names. So this
        // call removes what the program wrote and leaves links it did not write.
        DeleteTempFiles();

        // This holds for every kind: nothing in the precious folder changed.
        EXPECT_EQ(Snapshot(precious.path()), before);
        if (kind == OtherOwner) {
            EXPECT_EQ(Snapshot(wanted), theirs);
        }
        if (kind == LinksInside) {
            // The links left are as they were; only what the program wrote is gone.
            EXPECT_EQ(
                QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                (QStringList{QStringLiteral("album"), QStringLiteral("old.bmp")}));
        } else {
            RemoveFreshTempDir(); // at exit: the fresh folder goes again
            EXPECT_FALSE(QFileInfo::exists(temp));
        }
    }
    QFile::remove(wanted);
    // TearDown clears only CINEFOLD_HOME and TMPDIR, so this variable is unset here.
    qunsetenv("XDG_RUNTIME_DIR");
}

// The lock does not follow $TMPDIR: one module directory, one lock, wherever $TMPDIR points.
TEST_F(Home, SingleInstanceLockBelongsToTheModuleDirectory)
{
    QTemporaryDir runtime;
    // The runtime folder must be private (0700) to be used for the lock. Later it is made 0777 to
    // show that it is then ignored.
    ASSERT_EQ(chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // The lock path is taken once and compared after each change of the environment.
    const QString lock = SingleInstanceLockFile();
    EXPECT_TRUE(lock.startsWith(runtime.path() + QLatin1Char('/'))) << lock.toStdString();
    EXPECT_TRUE(SingleInstanceSocket().startsWith(runtime.path() + QLatin1Char('/')));
    QTemporaryDir otherTmp;
    qputenv("TMPDIR", QFile::encodeName(otherTmp.path()));
    // A new TMPDIR leaves the lock unchanged.
    EXPECT_EQ(SingleInstanceLockFile(), lock);
    QTemporaryDir otherHome;
    qputenv("CINEFOLD_HOME", QFile::encodeName(otherHome.path()));
    // A new module directory gives a new lock, so the lock is keyed on CINEFOLD_HOME.
    EXPECT_NE(SingleInstanceLockFile(), lock);
    // Without a private runtime folder: the module directory.
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_TRUE(SingleInstanceLockFile().startsWith(otherHome.path() + QLatin1Char('/')));
    // A runtime folder that others can write to is ignored just as if none were set, and the lock
    // falls back to the module directory.
    ASSERT_EQ(chmod(QFile::encodeName(runtime.path()).constData(), 0777), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    EXPECT_TRUE(SingleInstanceLockFile().startsWith(otherHome.path() + QLatin1Char('/')));
    // Unset here because TearDown does not touch XDG_RUNTIME_DIR.
    qunsetenv("XDG_RUNTIME_DIR");
}

// Files given by name are opened only when they are regular files: a FIFO never blocks.
TEST_F(Home, OnlyRegularFilesAreOpened)
{
    const QString fifo = home.filePath(QStringLiteral("ImagePool.dat"));
    // A FIFO with no writer would make an ordinary open for reading block, so the cases check that
    // OpenRegularFile refuses it by its file type.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    touch(home.filePath(QStringLiteral("plain")), "x");
    // why is the exact text OpenRegularFile gives back: empty on success, the system's message for
    // a missing file, and its own wording for other refusals.
    struct Case
    {
        QString path;
        bool opens;
        const char* why;
    } cases[] = {
        {home.filePath(QStringLiteral("plain")), true, ""},
        {fifo, false, "not a plain file"},
        {home.path(), false, "not a plain file"},
        {home.filePath(QStringLiteral("missing")), false, "No such file or directory"},
        {QString(), false, "no file name"},
    };
    for (const Case& c : cases) {
        // A fresh QFile for each case, so the result of one open cannot carry over to the next
        // case.
        QFile file;
        QString why;
        EXPECT_EQ(OpenRegularFile(file, c.path, &why), c.opens) << c.path.toStdString();
        EXPECT_EQ(why, QString::fromUtf8(c.why)) << c.path.toStdString();
    }
    // The recorder is installed first, so any box shown about the FIFO is captured instead of
    // answered by the default handler.
    MessageBoxRecorder boxes;
    // The FIFO gives size 0, and reading it as a profile returns the default instead of blocking.
    EXPECT_EQ(FileSizeOf(fifo), 0);
    EXPECT_EQ(Profile(fifo).GetProfileString("a", "b", "default"), QStringLiteral("default"));
}

TEST_F(Home, DeleteTempFilesEmptiesOnlyTheTopLevel)
{
    // Besides an ordinary file, a hidden file and a subfolder holding a file are created, to show
    // how far the deletion reaches.
    ASSERT_TRUE(MakeTempDir());
    const QDir temp(TempDir());
    touch(temp.filePath(QStringLiteral("~render.tmp")));
    touch(temp.filePath(QStringLiteral(".hidden")));
    temp.mkdir(QStringLiteral("sub"));
    touch(temp.filePath(QStringLiteral("sub/inner")));
    DeleteTempFiles();
    // Hidden is in the filter, so the missing ".hidden" shows it really was deleted.
    EXPECT_EQ(temp.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("sub")}));
    EXPECT_TRUE(QFile::exists(temp.filePath(QStringLiteral("sub/inner"))));
}

TEST_F(Home, LanguageStringsComeFromTheInstalledProfileWithDefaults)
{
    // The translation of "AviObj assert" uses %d, while the call site's default text uses %s.
    touch(home.filePath(QStringLiteral("fr.str")),
          "[Common]\nStand by=Prêt\n[String format]\nAviObj assert=Bad %d\n");
    // fr.str is not yet installed, and no default language file exists in home, so the call site's
    // text is returned.
    EXPECT_EQ(LangString("Common", "Stand by", "Ready"), QStringLiteral("Ready")); // no language file yet
    SetAppProfiles(SettingsFile(), home.filePath(QStringLiteral("fr.str")));
    // Section and key are matched in any case: "common"/"stand by" finds "Common"/"Stand by".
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
    // The extension comes only from the file name, so "/a.dir/noext" has none. A file at the root
    // has "/" as its folder. A trailing slash gives an empty file name and the folder without that
    // slash.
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
    // A bare name with no slash takes the working directory as its folder.
    EXPECT_EQ(PathDirectory(QStringLiteral("bare.bmp")), WorkingDir());
}

TEST(SizeText, Table)
{
    // Below 1000 bytes the size is shown in bytes. Above that it is in KB of 1000 bytes, with
    // halves rounded down: 1500 gives 1 and 1501 gives 2, and 999999 rounds to 1000 with no comma.
    // From 1,000,000 up the text is the millions, a comma, then the thousands padded to three
    // digits and cut, not rounded: 1050000 gives "1,050" and 1234567 gives "1,234". The millions
    // part is not grouped again, so 2147483647 gives "2147,483".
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
    // The pattern allows "CF_0" plus three digits, so the number runs from 0000 to 0999.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^CF_0\\d{3}$")).match(name).hasMatch())
        << qPrintable(name);
}

TEST(UnusedName, NeverNamesAnExistingFile)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    // Nothing exists yet, so the base name comes back unchanged.
    EXPECT_EQ(UnusedName(d, QStringLiteral("I00001"), QStringLiteral("bmp")), QStringLiteral("I00001"));
    touch(JoinName(d, QStringLiteral("I00001"), QStringLiteral("bmp")));
    touch(JoinName(d, QStringLiteral("I00001-2"), QStringLiteral("bmp")));
    // The link points nowhere, so QFileInfo::exists would call it absent. The expected "-4" shows
    // that a dangling link still counts as taken.
    QFile::link(d + QStringLiteral("/nowhere"),
                JoinName(d, QStringLiteral("I00001-3"), QStringLiteral("bmp")));
    // The taken base goes straight to "-2", not "-1", and counts up past each name in use.
    EXPECT_EQ(UnusedName(d, QStringLiteral("I00001"), QStringLiteral("bmp")), QStringLiteral("I00001-4"));
    // Only names with the same extension count, so the ".bmp" files leave the ".avi" name free.
    EXPECT_EQ(UnusedName(d, QStringLiteral("I00001"), QStringLiteral("avi")), QStringLiteral("I00001"));
}

TEST(FileSizeOf, GivesTheSizeOrShowsWhyNotAndGivesZero)
{
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("f")), QByteArray(1234, 'x'));
    MessageBoxRecorder boxes;
    EXPECT_EQ(FileSizeOf(dir.filePath(QStringLiteral("f"))), 1234);
    EXPECT_TRUE(boxes.shown().isEmpty());
    // A missing file gives 0 and exactly one box, whose text is the system's message and whose
    // caption is the program name.
    EXPECT_EQ(FileSizeOf(dir.filePath(QStringLiteral("missing"))), 0);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("No such file or directory"));
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Cinefold"));
}

TEST(ErrorCount, CountsRaisedErrorsUntilTheyAreHandled)
{
    // Error::count is process-wide, so the test compares against its own starting value.
    const int before = Error::count;
    const Error prepared("FileDeSerializer()");
    // Building an Error raises nothing; its text is the message with "Warning! " in front.
    EXPECT_EQ(prepared.text(), QStringLiteral("Warning! FileDeSerializer()"));
    check(true, prepared);
    EXPECT_EQ(Error::count, before); // a check that passes raises nothing
    try {
        // check(false, e) throws e and adds one to the count. Error::handled() in the catch takes
        // it back off.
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
        // The recorder lives only in this block, so the last call runs with the default handler
        // again.
        MessageBoxRecorder boxes;
        // Only one answer is queued: the first box takes No. Boxes after it get their default
        // button, which is the given one (Cancel), or else the first button of the set (Yes for
        // YesNoCancel).
        boxes.answer(MsgResult::No);
        EXPECT_EQ(ShowMessageBox(QStringLiteral("Quit?"), MsgButtons::YesNo), MsgResult::No);
        EXPECT_EQ(ShowMessageBox(QStringLiteral("Again?"), MsgButtons::YesNoCancel), MsgResult::Yes);
        EXPECT_EQ(ShowMessageBox(QStringLiteral("Sure?"), MsgButtons::OkCancel, MsgIcon::Question,
                                 MsgResult::Cancel),
                  MsgResult::Cancel);
        EXPECT_EQ(boxes.texts(),
                  (QStringList{QStringLiteral("Quit?"), QStringLiteral("Again?"), QStringLiteral("Sure?")}));
        // A box shown without a caption uses AppName().
        EXPECT_EQ(boxes.shown()[1].caption, AppName());
    }
    // Without a handler the default button answers at once.
    EXPECT_EQ(ShowMessageBox(QStringLiteral("(printed to stderr by the test)"), MsgButtons::RetryCancel),
              MsgResult::Retry);
}
} // namespace
