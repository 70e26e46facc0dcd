// The main window's rules that need no window: which command buttons are enabled for each state, and
// the progress texts of long operations.
#include "app_profiles.h"
#include "main_availability.h"
#include "main_messages.h"
#include "main_progress.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

using State = MainAvailability::State;

std::string Describe(const MainAvailability::Buttons& b)
{
    std::string s;
    auto add = [&](bool on, const char* name) {
        if (on) s += std::string(name) + " ";
    };
    add(b.render, "render");
    add(b.sendMail, "sendMail");
    add(b.insertImage, "insertImage");
    add(b.selectDevice, "selectDevice");
    add(b.acquireImage, "acquireImage");
    add(b.previewResult, "previewResult");
    add(b.exit, "exit");
    add(b.deleteObject, "deleteObject");
    add(b.newStory, "newStory");
    add(b.delClip, "delClip");
    add(b.bluecast, "bluecast");
    return s;
}

TEST(MainAvailability, EachStateEnablesItsButtons)
{
    struct Row
    {
        const char* what;
        State state;
        const char* buttons;
    };
    State idle;
    State withClip = idle; // a clip is current on the video page
    withClip.currentClip = true;
    State onImages = withClip;
    onImages.imagePage = true;
    State story = withClip; // clips on the storyboard, one selected
    story.storyHasClips = story.storyHighlighted = true;
    State unselected = story;
    unselected.storyHighlighted = false;
    State whole = story; // the storyboard is one untrimmed video: nothing to render
    whole.oneWholeVideo = true;
    State twain = idle;
    twain.twainChosen = true;
    State recording = story;
    recording.recording = true;
    recording.twainChosen = true;
    State playing = story;
    playing.playing = true;
    State finishing = story; // preview result plays a movie that closes at its end
    finishing.closeWhenFinished = true;
    State stopping = story;
    stopping.closeWhenStopped = true;
    State busy = story;
    busy.busy = true;
    busy.twainChosen = true;

    const Row rows[] = {
        {"nothing anywhere", idle, "insertImage selectDevice exit bluecast "},
        {"a video is current", withClip,
         "insertImage selectDevice previewResult exit deleteObject bluecast "},
        {"a picture is current: nothing to play", onImages,
         "insertImage selectDevice exit deleteObject bluecast "},
        {"clips on the storyboard", story,
         "render sendMail insertImage selectDevice previewResult exit deleteObject newStory delClip "
         "bluecast "},
        {"no storyboard clip selected", unselected,
         "render sendMail insertImage selectDevice previewResult exit deleteObject newStory bluecast "},
        {"one whole video needs no render", whole,
         "sendMail insertImage selectDevice previewResult exit deleteObject newStory delClip bluecast "},
        {"a TWAIN source was chosen", twain, "insertImage selectDevice acquireImage exit bluecast "},
        // While recording, the pools and the storyboard may still be tidied.
        {"recording", recording, "previewResult deleteObject newStory delClip "},
        {"playing", playing, ""},
        {"playing until finished", finishing, ""},
        {"closed when stopped", stopping, ""},
        // The render button ignores the busy flag: the window is disabled while a render runs.
        {"busy", busy, "render "},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Describe(MainAvailability::decide(row.state)), row.buttons) << row.what;
}

class MainProgressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        qputenv("CINEFOLD_HOME", QFile::encodeName(m_home.path()));
        writeLanguage("Rendering=Render %d%%\r\nCompressing=Pack %d%%\r\n");
    }
    void writeLanguage(const QByteArray& formats)
    {
        QFile f(m_home.filePath(QStringLiteral("qCinefold.str.us")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Common]\r\nStand by=Idle\r\n[String format]\r\nBegin render=Begin\r\n"
                "Begin convert=%s + convert\r\nBegin compress=Packing\r\n" +
                formats);
    }
    // The text shown for a message; "-" when it shows none.
    QString run(MainProgress& p, int message, qintptr done = 0, qintptr total = 0)
    {
        std::optional<QString> text;
        EXPECT_TRUE(p.handle(message, done, total, &text));
        return text ? *text : QStringLiteral("-");
    }

    QTemporaryDir m_home;
};

TEST(MainProgressPercent, IsTruncatedAndBounded)
{
    struct Row
    {
        qint64 done, total;
        int percent;
    };
    const Row rows[] = {
        {0, 10, 0},    {1, 3, 33},
        {2, 3, 66},                   // truncated, not rounded
        {10, 10, 100}, {15, 10, 100}, // done past the total shows 100
        {5, 0, 0},     {-1, 10, 0},
        {1, -10, 0},   {qint64(1) << 40, (qint64(1) << 40) + 1, 99}, // no overflow on large counts
    };
    for (const Row& r : rows)
        EXPECT_EQ(MainProgress::percent(r.done, r.total), r.percent) << r.done << " of " << r.total;
}

TEST_F(MainProgressTest, RenderConvertAndCompressShowTheirTexts)
{
    using namespace MainMessage;
    MainProgress p;
    EXPECT_FALSE(p.busy());
    EXPECT_EQ(run(p, RenderBegin, 0, 200), QStringLiteral("Begin"));
    EXPECT_TRUE(p.busy());
    EXPECT_EQ(run(p, RenderProgress, 50), QStringLiteral("Render 25%"));
    EXPECT_EQ(run(p, RenderProgress, 300), QStringLiteral("Render 100%"));
    // A conversion's begin text is built from the last text shown, and its end keeps the text.
    EXPECT_EQ(run(p, ConvertBegin), QStringLiteral("Render 100% + convert"));
    EXPECT_EQ(run(p, ConvertProgress), QStringLiteral("-"));
    EXPECT_EQ(run(p, ConvertEnd), QStringLiteral("-"));
    EXPECT_FALSE(p.busy());
    EXPECT_EQ(p.last_status(), QStringLiteral("Render 100% + convert"));
    EXPECT_EQ(run(p, RenderEnd), QStringLiteral("Idle"));

    EXPECT_EQ(run(p, CompressBegin, 0, 0), QStringLiteral("Packing"));
    EXPECT_TRUE(p.busy());
    EXPECT_EQ(run(p, CompressProgress, 7), QStringLiteral("Pack 0%")); // a total of 0 shows 0
    EXPECT_EQ(run(p, CompressEnd), QStringLiteral("Idle"));
    EXPECT_FALSE(p.busy());

    std::optional<QString> text;
    EXPECT_FALSE(p.handle(0x401, 0, 0, &text));
}

TEST_F(MainProgressTest, ProgressFormatsAreReadOnce)
{
    using namespace MainMessage;
    MainProgress p;
    run(p, RenderBegin, 0, 4);
    EXPECT_EQ(run(p, RenderProgress, 1), QStringLiteral("Render 25%"));
    // A new language file changes nothing for the rest of the run; a bad format falls back.
    writeLanguage("Rendering=Other %d%%\r\nCompressing=Pack %s\r\n");
    EXPECT_EQ(run(p, RenderProgress, 2), QStringLiteral("Render 50%"));
    run(p, CompressBegin, 0, 4);
    EXPECT_EQ(run(p, CompressProgress, 3), QStringLiteral("Packing... 75%"));
}

} // namespace
