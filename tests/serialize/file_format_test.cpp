// The binary file format: exact bytes, exact error texts, end-of-file rules and atomic replacement.
#include "../app/qstring_print.h"

#include "error.h"
#include "file_deserializer.h"
#include "file_serializer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <QtEndian>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <stdexcept>

namespace {
// Returns "<missing>" for a file that cannot be opened, so an absent file never equals expected
// contents, empty ones included.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Replaces the file's contents with exactly these bytes, creating the file if needed.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The text of the Error that `f` raises, or "<none>"; the error is handled as a handler would.
QString raisedText(const std::function<void()>& f)
{
    // Only an Error is turned into its text; any other exception passes through to the test.
    try {
        f();
    } catch (const Error& e) {
        Error::handled();
        return e.text();
    }
    return QStringLiteral("<none>");
}

class FileFormat : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Initialised after dir, which is declared first, so the temporary directory exists when this
    // path is made.
    QString path = dir.filePath(QStringLiteral("pool.dat"));
};

// Long 1, the string "abc" as a four-byte length and its three bytes, true, false, and 1.0 as
// eight bytes; numbers go least significant byte first, and each bool takes four bytes of its own
// fixed pattern.
const QByteArray kGolden = QByteArray::fromHex("01000000"
                                               "03000000616263"
                                               "b2fab1fa"
                                               "d2bad1ba"
                                               "000000000000f03f");

TEST_F(FileFormat, WritesExactBytesAndReadsThemBack)
{
    {
        // The inner block ends the serializer before the file is read, which completes the file.
        FileSerializer out(path);
        out.PutLong(1);
        out.PutString(QByteArray("abc"));
        out.PutBool(true);
        out.PutBool(false);
        out.PutDouble(1.0);
    }
    // An ASSERT, because the reads below mean nothing on different bytes.
    ASSERT_EQ(readAll(path), kGolden);
    FileDeSerializer in(path);
    EXPECT_EQ(in.GetLong(), 1);
    EXPECT_EQ(in.GetString(), QByteArray("abc"));
    EXPECT_TRUE(in.GetBool());
    EXPECT_FALSE(in.GetBool());
    EXPECT_EQ(in.GetDouble(), 1.0);
    // Every byte was consumed, and no read went past the end.
    EXPECT_TRUE(in.atEnd());
    EXPECT_FALSE(in.ranPastEnd());
}

TEST_F(FileFormat, StringsKeepTheirLengthWhateverTheyHold)
{
    const QByteArray withZeros("a\0b\0", 4);
    const QString text = QStringLiteral("Vidéo 1");
    {
        FileSerializer out(path);
        // An empty string is a zero length and no bytes, as the first four bytes of the file show.
        out.PutString(QByteArray());
        // The length prefix, not a terminator, ends a string, so the embedded zero bytes come
        // back.
        out.PutString(withZeros);
        out.PutString(text);
        out.PutLong(-3);
    }
    EXPECT_EQ(readAll(path).left(4), QByteArray::fromHex("00000000"));
    FileDeSerializer in(path);
    EXPECT_EQ(in.GetString(), QByteArray());
    EXPECT_EQ(in.GetString(), withZeros);
    // A QString put with PutString comes back whole through GetQString, the accented letter
    // included.
    EXPECT_EQ(in.GetQString(), text);
    EXPECT_EQ(in.GetLong(), -3);
}

TEST_F(FileFormat, ReadPastTheEndRaisesOnlyOnTheNextGet)
{
    // An empty file: the first GetLong past the end returns without raising but marks ranPastEnd;
    // only the second one raises.
    writeAll(path, {});
    FileDeSerializer empty(path);
    EXPECT_EQ(raisedText([&] { empty.GetLong(); }), QStringLiteral("<none>"));
    EXPECT_TRUE(empty.ranPastEnd());
    EXPECT_EQ(raisedText([&] { empty.GetLong(); }), QStringLiteral("Warning! FileDeSerializer::GetLong()"));

    writeAll(path, kGolden);
    FileDeSerializer in(path);
    in.GetLong();
    in.GetString();
    in.GetBool();
    in.GetBool();
    in.GetDouble();
    // After the five values one read past the end is let through, and each further read of any
    // type raises a text naming that read.
    EXPECT_EQ(raisedText([&] { in.GetLong(); }), QStringLiteral("<none>"));
    EXPECT_EQ(raisedText([&] { in.GetDouble(); }), QStringLiteral("Warning! FileDeSerializer::GetDouble()"));
    EXPECT_EQ(raisedText([&] { in.GetString(); }), QStringLiteral("Warning! FileDeSerializer::GetString()"));
    EXPECT_EQ(raisedText([&] { in.GetBool(); }), QStringLiteral("Warning! FileDeSerializer::GetBool()"));
}

TEST_F(FileFormat, RefusesBadValuesWithTheirTexts)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        std::function<void(FileDeSerializer&)> read;
        const char* text;
    };
    // Each file is malformed for its read: a four-byte bool of value 1 that is neither pattern,
    // string lengths larger than the bytes left (by far, and by one: 3 claimed, 2 there), a
    // negative length, and a length field cut after two bytes.
    const Case cases[] = {
        {"bool that is neither", QByteArray::fromHex("01000000"), [](auto& in) { in.GetBool(); },
         "Warning! FileDeSerializer::GetBool(), data error"},
        {"string longer than the file", QByteArray::fromHex("ffffff7f6162"), [](auto& in) { in.GetString(); },
         "Warning! FileDeSerializer::GetString()"},
        {"string one byte too long", QByteArray::fromHex("030000006162"), [](auto& in) { in.GetString(); },
         "Warning! FileDeSerializer::GetString()"},
        {"negative string length", QByteArray::fromHex("feffffff"), [](auto& in) { in.GetString(); },
         "Warning! FileDeSerializer::GetString()"},
        {"string cut inside its length", QByteArray::fromHex("0300"), [](auto& in) { in.GetString(); },
         "Warning! FileDeSerializer::GetString()"},
    };
    for (const Case& c : cases) {
        writeAll(path, c.bytes);
        FileDeSerializer in(path);
        EXPECT_EQ(raisedText([&] { c.read(in); }), QString::fromUtf8(c.text)) << c.name;
    }
}

// A 10 GB file (sparse: it costs no disk) whose first string claims 2 GB: the strings of our files are
// paths and class names, so the claim is refused before anything is allocated or read.
TEST_F(FileFormat, HugeFileGivesNoHugeString)
{
    writeAll(path, QByteArray::fromHex("ffffff7f"));
    // Makes the file 10 << 30 bytes long, more than the claimed length, so the refusal cannot come
    // from a file that is too short.
    ASSERT_EQ(truncate(QFile::encodeName(path).constData(), 10LL << 30), 0);
    FileDeSerializer in(path);
    EXPECT_EQ(raisedText([&] { in.GetString(); }), QStringLiteral("Warning! FileDeSerializer::GetString()"));
    // The longest string accepted is well above the longest path.
    QByteArray bytes(4, '\0');
    const QByteArray longest(FileDeSerializer::kMaxString, 'p');
    qToLittleEndian<qint32>(FileDeSerializer::kMaxString, bytes.data());
    // Two strings of exactly kMaxString bytes and one byte over: both reads succeed, showing the
    // limit itself is accepted.
    writeAll(path, bytes + longest + bytes + longest + 'x');
    FileDeSerializer again(path);
    EXPECT_EQ(again.GetString(), longest);
    EXPECT_EQ(raisedText([&] { again.GetString(); }), QStringLiteral("<none>"));
    bytes.fill(0);
    // One more than the limit, with exactly that many bytes following, so the refusal comes from
    // kMaxString alone and not from the file's size.
    qToLittleEndian<qint32>(FileDeSerializer::kMaxString + 1, bytes.data());
    writeAll(path, bytes + longest + 'x');
    FileDeSerializer tooLong(path);
    EXPECT_EQ(raisedText([&] { tooLong.GetString(); }),
              QStringLiteral("Warning! FileDeSerializer::GetString()"));
}

TEST_F(FileFormat, OpeningFailuresRaiseTheirTexts)
{
    // A missing file and a directory both fail in the constructor, with the same text.
    EXPECT_EQ(raisedText([&] { FileDeSerializer in(dir.filePath(QStringLiteral("missing.dat"))); }),
              QStringLiteral("Warning! FileDeSerializer()"));
    EXPECT_EQ(raisedText([&] { FileDeSerializer in(dir.path()); }),
              QStringLiteral("Warning! FileDeSerializer()"));
    // A FIFO under a pool file's name is refused at once: opening it never waits for a writer.
    const QString fifo = dir.filePath(QStringLiteral("ImagePool.dat"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(raisedText([&] { FileDeSerializer in(fifo); }), QStringLiteral("Warning! FileDeSerializer()"));
    // The writer fails in its constructor when the file's directory does not exist, with a text of
    // its own.
    EXPECT_EQ(raisedText([&] { FileSerializer out(dir.filePath(QStringLiteral("no/such/dir.dat"))); }),
              QStringLiteral("Warning! FileSerializer(), failed to open file."));
}

TEST_F(FileFormat, FormerFileSurvivesAWriterThatDidNotFinish)
{
    writeAll(path, "old contents");
    // Leaving the writer's scope by an exception must keep the former file untouched, though bytes
    // were already put.
    try {
        FileSerializer out(path);
        out.PutLong(7);
        throw std::runtime_error("a clip failed to save");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(readAll(path), QByteArray("old contents"));

    {
        FileSerializer out(path);
        out.PutLong(7);
        // Close makes the new contents the file at once; later puts raise, and the destructor
        // after Close changes nothing, as the check after the block shows.
        out.Close();
        EXPECT_EQ(readAll(path), QByteArray::fromHex("07000000")); // complete once closed
        EXPECT_EQ(raisedText([&] { out.PutLong(8); }), QStringLiteral("Warning! FileSerializer::PutLong()"));
    }
    EXPECT_EQ(readAll(path), QByteArray::fromHex("07000000"));
}

// A full disk, stood in for by a file-size limit: the buffered bytes fail to reach the file only when the
// writer completes it, and the former file must stay whole.
TEST_F(FileFormat, FormerFileSurvivesADiskThatFillsAtTheEnd)
{
    const QByteArray old(100, 'o');
    writeAll(path, old);
    const QByteArray big(4000, 'x');

    // The former limit is saved so it can be put back before any check below.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // SIGXFSZ would otherwise end the process when a write passes the limit; ignored, the write
    // just fails.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN); // the write then fails with EFBIG
    rlimit limited = saved;
    // 1000 bytes: the 100-byte former file fits, the 4000-byte string does not.
    limited.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    QString closeText, destructorText;
    {
        FileSerializer out(path);
        out.PutString(big); // fits in the file's buffer, so nothing fails yet
        // Close must report that the buffered bytes did not reach the file.
        closeText = raisedText([&] { out.Close(); });
    }
    {
        // The second writer meets the same limit in its destructor; the check below requires that
        // this too keeps the former file.
        FileSerializer out(path);
        out.PutString(big);
        // no Close(): the destructor completes the file
    }
    // Limit and handler are restored before the checks, so the reads and test output below are not
    // held to 1000 bytes.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(closeText, QStringLiteral("Warning! FileSerializer::Close()"));
    EXPECT_EQ(readAll(path), old);
}

} // namespace
