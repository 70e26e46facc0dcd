// The profile serializer and the text forms of the window serializers.
#include "../app/qstring_print.h"

#include "prof_serializer.h"
#include "wnd_serializer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {
// Returns "<missing>" when the file cannot be opened, so a file never made does not equal any
// expected text.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(ProfSerializer, WritesEachValueAsAKey)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("~render.tmp"));
    // Each put writes under the current section and key fields, which are set before it.
    ProfSerializer out(path);
    EXPECT_FALSE(QFile::exists(path)); // nothing until the first value
    out.section = QStringLiteral("Project");
    out.key = QStringLiteral("count");
    out.PutLong(1);
    out.PutLong(2); // the same key again: only the second value stays
    out.key = QStringLiteral("rate");
    // Doubles are written as whole numbers cut toward zero: 29.97 gives 29, -2.5 gives -2, and
    // 1e300 gives 2147483647, the largest signed 32-bit value.
    out.PutDouble(29.97);
    out.key = QStringLiteral("neg");
    out.PutDouble(-2.5);
    out.key = QStringLiteral("huge");
    out.PutDouble(1e300);
    out.key = QStringLiteral("audio");
    out.PutBool(false);
    // A new section opens a new "[Clip0]" block; a string holding a space is written as it is,
    // without quotes.
    out.section = QStringLiteral("Clip0");
    out.key = QStringLiteral("file");
    out.PutString(QStringLiteral("/home/u/V 00001.avi"));
    EXPECT_EQ(readAll(path), QByteArray("[Project]\ncount=2\nrate=29\nneg=-2\nhuge=2147483647\naudio=false\n"
                                        "[Clip0]\nfile=/home/u/V 00001.avi\n"));
}

TEST(WndSerializer, WritesValuesAsTextWithNothingBetween)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Cinefold.log.txt"));
    // Created first: the sink below binds only to a file that already exists when it is made.
    QFile(path).open(QIODevice::WriteOnly);
    NotepadSerializer sink(path);
    ASSERT_TRUE(sink.bound());
    sink.PutLong(-3);
    sink.PutDouble(1.5);
    sink.PutBool(false);
    sink.PutBool(true);
    sink << "|" << QStringLiteral("é") << qint32(42) << "\r\n";
    // No separators at all: -3, then 1.5 with six decimals, the words false and true, and é as its
    // two UTF-8 bytes.
    EXPECT_EQ(readAll(path), QByteArray("-31.500000falsetrue|\xc3\xa9"
                                        "42\r\n"));
}

TEST(WndSerializer, BindsOnlyToAFileThatExistsWhenMadeAndNeverRecreatesIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Cinefold.error.txt"));
    NotepadSerializer unbound(path);
    QFile(path).open(QIODevice::WriteOnly); // appears after the sink was made: the sink stays unbound
    unbound.PutText("lost");
    EXPECT_EQ(readAll(path), QByteArray());

    NotepadSerializer bound(path);
    bound.PutText("kept");
    // Once the file is removed, the bound sink writes nothing and does not create it again.
    QFile::remove(path);
    bound.PutText("dropped");
    EXPECT_FALSE(QFile::exists(path));
}
} // namespace
