// Counter files: 43 bytes, running names, and the fallback when a counter cannot be used.
#include "../app/qstring_print.h"

#include "counter_names.h"
#include "file_naming.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {
// Returns "<missing>" for a file that cannot be opened, so an absent file never equals expected
// contents, empty ones included.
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

// Builds a counter file as the tests expect it on disk: a four-byte signature length, the
// signature, a four-byte version and the four-byte next number, each number least significant byte
// first, so counterFile(5) ends in 05 00 00 00.
QByteArray counterFile(qint32 next, QByteArray signature = kCounterSignature,
                       quint32 version = kCounterVersion)
{
    QByteArray b;
    auto putLong = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            b += char((v >> (8 * i)) & 0xff);
    };
    putLong(quint32(signature.size()));
    b += signature;
    putLong(version);
    putLong(quint32(next));
    return b;
}

bool isFallback(const QString& name)
{
    // A fallback name is "CF_0" and three digits, CF_0000 to CF_0999, so it can never be mistaken
    // for a counter name like I00001.
    return QRegularExpression(QStringLiteral("^CF_0\\d{3}$")).match(name).hasMatch();
}

class Counters : public ::testing::Test
{
protected:
    // CINEFOLD_HOME sends the counter files into this test's temporary directory; TearDown unsets
    // it so no later test writes there.
    void SetUp() override { qputenv("CINEFOLD_HOME", QFile::encodeName(home.path())); }
    void TearDown() override { qunsetenv("CINEFOLD_HOME"); }
    QString file(const char* name) const { return home.filePath(QString::fromLatin1(name)); }
    QTemporaryDir home;
};

TEST_F(Counters, FirstNameStartsTheFileAt43Bytes)
{
    // The first name from a missing counter is I00001, and the file then holds the next number, 2.
    EXPECT_EQ(NextImageName(), QStringLiteral("I00001"));
    const QByteArray golden = QByteArray::fromHex("1f000000") + "uergou498436&%$$&#$UFYVYHVUYetg" +
                              QByteArray::fromHex("d6fabc00") + QByteArray::fromHex("02000000");
    EXPECT_EQ(readAll(file("image.dat")), golden);
    // Four length bytes, the signature, four version bytes and four number bytes add up to 43.
    EXPECT_EQ(golden.size(), 43);
    EXPECT_EQ(NextImageName(), QStringLiteral("I00002"));
    EXPECT_EQ(NextVideoName(), QStringLiteral("V00001"));
    EXPECT_EQ(NextMovieName(), QStringLiteral("M00001"));
    // Each kind keeps its own counter file, and the file names differ in case: "image.dat" but
    // "Movie.dat".
    EXPECT_TRUE(QFile::exists(file("Movie.dat")));
}

TEST_F(Counters, NumbersGrowPastFiveDigits)
{
    // The format pads to five digits but never cuts: 99999 gives V99999, the next is V100000, and
    // the file then holds 100001.
    writeAll(file("video.dat"), counterFile(99999));
    EXPECT_EQ(NextVideoName(), QStringLiteral("V99999"));
    EXPECT_EQ(NextVideoName(), QStringLiteral("V100000"));
    EXPECT_EQ(readAll(file("video.dat")), counterFile(100001));
}

TEST_F(Counters, UnusableCounterFilesGiveTheFallbackAndStayAsTheyWere)
{
    const QByteArray good = counterFile(5);
    // Each case must be refused, leaving the file byte for byte as it was: a changed signature
    // byte, a changed version, no bytes, a file cut inside the signature or two bytes before its
    // end, a length field far larger than the file, and the numbers 0 and 2147483647, the last
    // with no next value in a signed 32-bit number.
    const std::pair<const char*, QByteArray> cases[] = {
        {"wrong signature", counterFile(5, "uergou498436&%$$&#$UFYVYHVUYetX")},
        {"wrong version", counterFile(5, kCounterSignature, 0x00BCFAD7)},
        {"empty", QByteArray()},
        {"cut in the signature", good.left(20)},
        {"cut in the number", good.left(41)},
        {"absurd signature length", QByteArray::fromHex("ffffff7f") + good.mid(4)},
        {"number zero", counterFile(0)},
        {"number at the end of the range", counterFile(2147483647)},
    };
    for (const auto& [name, bytes] : cases) {
        writeAll(file("image.dat"), bytes);
        // Starts true so the check below proves NextCounterName cleared it.
        bool fromCounter = true;
        EXPECT_TRUE(isFallback(NextCounterName(QStringLiteral("image.dat"), "I%05d", &fromCounter))) << name;
        EXPECT_FALSE(fromCounter) << name;
        EXPECT_EQ(readAll(file("image.dat")), bytes) << name;
    }
}

TEST_F(Counters, CounterThatCannotBeWrittenGivesTheFallbackEveryTime)
{
    // The counter cannot be written over a directory, and each call still returns a fallback name
    // rather than failing.
    QDir(home.path()).mkdir(QStringLiteral("image.dat")); // a directory where the file should be
    EXPECT_TRUE(isFallback(NextImageName()));
    EXPECT_TRUE(isFallback(NextImageName()));
}

TEST_F(Counters, FreeNamesSkipFilesThatExist)
{
    QTemporaryDir pool;
    // The counter first offers I00001 and I00002, finds both taken in the pool and skips them.
    writeAll(JoinName(pool.path(), QStringLiteral("I00001"), QStringLiteral("bmp")), "taken");
    writeAll(JoinName(pool.path(), QStringLiteral("I00002"), QStringLiteral("bmp")), "taken");
    EXPECT_EQ(FreeImageName(pool.path(), QStringLiteral("bmp")), QStringLiteral("I00003"));
    EXPECT_EQ(readAll(file("image.dat")), counterFile(4)); // the counter moved past the taken names

    // With the counter unusable, the fallback name itself is made free.
    writeAll(file("video.dat"), "damaged");
    // Only the first seven characters must look like a fallback: the free name may be longer, and
    // no file of that name with the .avi extension exists yet.
    const QString name = FreeVideoName(pool.path(), QStringLiteral("avi"));
    EXPECT_TRUE(isFallback(name.left(7))) << qPrintable(name);
    EXPECT_FALSE(QFile::exists(JoinName(pool.path(), name, QStringLiteral("avi"))));
}
} // namespace
