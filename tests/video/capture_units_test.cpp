// The capture library's parts that need no window: the test picture, the choice of a camera mode and
// of a device, and the constant-rate MJPEG AVI recorder.
#include "avi_recorder.h"
#include "movie_facts.h"
#include "qvideo.h"
#include "sound_source.h"
#include "test_pattern.h"
#include "v4l2_camera.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>
#include <map>

using namespace video;

TEST(TestPattern, SameTimeSamePictureAndBarsMoveWithTime)
{
    // The same size and time give an identical picture, so the pattern depends only on time.
    const QImage a = TestPattern::image(352, 288, 1234);
    EXPECT_EQ(a, TestPattern::image(352, 288, 1234));

    // Eight bars of 44 pixels; they move 120 pixels a second to the left.
    const QImage at0 = TestPattern::image(352, 288, 0);
    // At time 0, the eight 44-pixel bars start at the left edge.
    EXPECT_EQ(at0.pixel(0, 0), 0xffbfbfbfu);   // grey
    EXPECT_EQ(at0.pixel(44, 0), 0xffbfbf00u);  // yellow
    EXPECT_EQ(at0.pixel(351, 0), 0xff101010u); // black
    const QImage at1s = TestPattern::image(352, 288, 1000);
    // After 1000 ms the bars have moved 120 pixels, so x = 0 shows what was at x = 120, which lies
    // inside the third bar (88 to 131).
    EXPECT_EQ(at1s.pixel(0, 0), 0xff00bfbfu); // cyan, the third bar, has come to the left edge
}

TEST(TestPattern, ClockRunsInItsBox)
{
    const QRect box = TestPattern::clockBox(352, 288);
    const QImage t0 = TestPattern::image(352, 288, 0);
    const QImage t10 = TestPattern::image(352, 288, 10);
    // Times 0 and 10 ms differ only in hundredths. Times 10 and 60010 ms share seconds and
    // hundredths but differ in minutes.
    EXPECT_NE(t0.copy(box), t10.copy(box));                                  // hundredths
    EXPECT_NE(t10.copy(box), TestPattern::image(352, 288, 60010).copy(box)); // minutes
    // Digits are white on black.
    const QImage clock = t0.copy(box);
    // Counts pure white and pure black pixels in the box; blended edge pixels count as neither.
    int white = 0, black = 0;
    for (int y = 0; y < clock.height(); ++y) {
        for (int x = 0; x < clock.width(); ++x) {
            white += clock.pixel(x, y) == 0xffffffffu;
            black += clock.pixel(x, y) == 0xff000000u;
        }
    }
    // More than 200 white pixels shows that digits are drawn, and more black than white shows a
    // dark ground.
    EXPECT_GT(white, 200);
    EXPECT_GT(black, white);
}

TEST(CameraMode, ChoosesMjpegAtTheCaptureSizeThenWhatFits)
{
    // fourccOf builds a code from four characters; 'XXXX' stands for a format that has no name in
    // the choice.
    const quint32 mjpg = kFourccMjpeg, yuyv = kFourccYuyv, nv12 = fourccOf('N', 'V', '1', '2');
    const quint32 odd = fourccOf('X', 'X', 'X', 'X');
    struct Row
    {
        const char* name;
        QList<CameraMode> modes;
        int rate;
        CameraChoice want;
    };
    // The rows rank size first (the asked size, then the smallest larger, then the largest
    // smaller) and MJPEG before other formats at that size. For rate they pick the slowest offered
    // at or above the one asked for, else the fastest; 10 gives 15 from {5, 15, 30}, and 25 gives
    // 15 from {5, 15}.
    const QList<Row> rows = {
        {"nothing known: ask for the size and rate", {}, 15, {QString(), 352, 288, 15}},
        {"MJPEG at the size wins over YUYV",
         {{yuyv, 352, 288, {30}}, {mjpg, 352, 288, {15, 30}}},
         15,
         {QStringLiteral("mjpeg"), 352, 288, 15}},
        {"YUYV at the size wins over MJPEG at a larger size",
         {{mjpg, 640, 480, {30}}, {yuyv, 352, 288, {30}}},
         30,
         {QStringLiteral("yuyv422"), 352, 288, 30}},
        {"smallest larger size, MJPEG first",
         {{yuyv, 1280, 720, {10}}, {yuyv, 640, 480, {30}}, {mjpg, 640, 480, {30}}},
         30,
         {QStringLiteral("mjpeg"), 640, 480, 30}},
        {"only smaller sizes: the largest",
         {{yuyv, 160, 120, {30}}, {nv12, 320, 240, {30}}},
         30,
         {QStringLiteral("nv12"), 320, 240, 30}},
        {"a format libavdevice has no name for is left to the camera",
         {{odd, 352, 288, {30}}},
         30,
         {QString(), 352, 288, 30}},
        {"slowest offered rate at or above the asked one",
         {{mjpg, 352, 288, {5, 15, 30}}},
         10,
         {QStringLiteral("mjpeg"), 352, 288, 15}},
        {"else the fastest", {{mjpg, 352, 288, {5, 15}}}, 25, {QStringLiteral("mjpeg"), 352, 288, 15}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Every row asks for 352x288; only the modes and the rate change.
        const CameraChoice got = chooseCameraMode(r.modes, 352, 288, r.rate);
        EXPECT_EQ(got.inputFormat, r.want.inputFormat);
        EXPECT_EQ(QSize(got.width, got.height), QSize(r.want.width, r.want.height));
        EXPECT_EQ(got.rate, r.want.rate);
    }
}

TEST(CaptureDevice, SettingNamesTheDevice)
{
    const QList<CameraInfo> none;
    const QList<CameraInfo> two = {{QStringLiteral("/dev/video2"), QStringLiteral("USB Camera"), {}},
                                   {QStringLiteral("/dev/video4"), QStringLiteral("Laptop Camera"), {}}};
    struct Row
    {
        const char* setting;
        const QList<CameraInfo>* cameras;
        const char* want;
    };
    // The rows show that "auto", empty and case variants pick the first camera listed, or nothing
    // when there is none. "none" gives empty, and "test" is trimmed and lowercased. A path passes
    // through, a bare number n becomes /dev/videon, a listed camera name maps to its path, and an
    // unknown name gives empty.
    const Row rows[] = {
        {"auto", &none, ""},
        {"", &none, ""},
        {"AUTO", &two, "/dev/video2"},
        {"none", &two, ""},
        {"test", &none, "test"},
        {" Test ", &none, "test"},
        {"/dev/video7", &none, "/dev/video7"},
        {"3", &none, "/dev/video3"},
        {"Laptop Camera", &two, "/dev/video4"},
        {"Some Other Camera", &two, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.setting);
        EXPECT_EQ(ResolveCaptureDevice(QString::fromUtf8(r.setting), *r.cameras), QString::fromUtf8(r.want));
    }
}

TEST(CaptureDevice, ListingSkipsWhatIsNoCamera)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The directory holds a plain file and a subdirectory with device-like names; neither may
    // count as a camera.
    QFile plain(dir.filePath(QStringLiteral("video0")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    QDir(dir.path()).mkdir(QStringLiteral("video1"));
    EXPECT_TRUE(listCameras(dir.path()).isEmpty());
    // A directory that does not exist gives an empty list.
    EXPECT_TRUE(listCameras(dir.filePath(QStringLiteral("missing"))).isEmpty());
    // Probing a plain file yields no camera information.
    EXPECT_FALSE(probeCamera(dir.filePath(QStringLiteral("video0"))).has_value());
}

namespace {

// Holds what the recorder's end callback reported.
struct Ending
{
    RecordStats stats;
    RecordEnd reason = RecordEnd::Stopped;
    QString why;
};

// A recorder whose end can be waited for.
struct Recording
{
    // FFmpeg's decoder remarks on the flat test pictures; only errors matter here.
    Recording() { av_log_set_level(AV_LOG_ERROR); }

    // The end callback fulfils this promise. A second set_value would throw std::future_error, so
    // each Recording expects exactly one end.
    std::promise<Ending> ended;
    int began = 0;
    // began counts calls to the begin callback; the end callback packs its three arguments into
    // the promise.
    AviRecorder recorder{[this] { ++began; },
                         [this](const RecordStats& s, RecordEnd r, const QString& w) {
                             ended.set_value({s, r, w});
                         }};

    // Waits up to 20 s for the end. If that check fails, get() still blocks until the end arrives.
    Ending wait()
    {
        auto f = ended.get_future();
        EXPECT_EQ(f.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        return f.get();
    }
};

// Builds a flat 352x288 full-range 4:2:0 frame: every luma byte is value and both 176x144 chroma
// planes are 128, which means no colour.
av::FramePtr grey(int value)
{
    av::FramePtr f(av_frame_alloc());
    f->format = AV_PIX_FMT_YUVJ420P;
    f->width = 352;
    f->height = 288;
    av_frame_get_buffer(f.get(), 0);
    for (int p = 0; p < 3; ++p) {
        // The chroma planes have half the rows and half the width of the luma plane.
        const int rows = p ? 144 : 288;
        for (int y = 0; y < rows; ++y)
            memset(f->data[p] + y * f->linesize[p], p ? 128 : value, p ? 176 : 352);
    }
    return f;
}

// Timestamps here are in microseconds; kMs converts milliseconds into them.
constexpr qint64 kMs = 1000;

} // namespace

TEST(AviRecorder, KeepsTheClockByRepeatingAndLeavingOut)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clock.avi"));
    Recording r;
    QString why;
    ASSERT_TRUE(r.recorder.start(path, 10, 0, &why)) << why.toStdString();
    const qint64 t0 = 5000 * kMs; // any clock origin
    // Slots at 10 per second: 0, 1, 2, a gap of two, 5, one too early for slot 6 (left out), 6.
    for (qint64 ms : {0, 100, 196, 500, 520, 610})
        r.recorder.pushFrame(grey(int(16 + ms / 4)), t0 + ms * kMs);
    // Expected at 100 ms slots: 196 fills slot 2, slots 3 and 4 repeat it, 500 fills slot 5, 520
    // is dropped and 610 fills slot 6. That makes 7 written, 2 repeated and 1 dropped.
    r.recorder.finish(RecordEnd::Stopped);
    const Ending e = r.wait();
    EXPECT_EQ(e.reason, RecordEnd::Stopped);
    EXPECT_EQ(e.stats.written, 7);
    EXPECT_EQ(e.stats.repeated, 2);
    EXPECT_EQ(e.stats.dropped, 1);
    EXPECT_EQ(r.began, 1);

    const MovieFacts m = MovieFacts::read(path);
    ASSERT_TRUE(m.ok);
    EXPECT_EQ(m.codec, AV_CODEC_ID_MJPEG);
    EXPECT_EQ(QSize(m.width, m.height), QSize(352, 288));
    EXPECT_DOUBLE_EQ(m.rate, 10.0);
    ASSERT_EQ(m.frames.size(), 7);
    EXPECT_EQ(m.frames[3], m.frames[2]); // the repeats are the picture before the gap
    EXPECT_EQ(m.frames[4], m.frames[2]);
    // Slot 5 holds grey(141) from 500 ms, while slot 2 holds grey(65) from 196 ms.
    EXPECT_NE(m.frames[5], m.frames[2]);
}

TEST(AviRecorder, StopsItselfAtTheFrameLimit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("limit.avi"));
    Recording r;
    QString why;
    // Records at rate 5 with a limit of 3 frames.
    ASSERT_TRUE(r.recorder.start(path, 5, 3, &why));
    // The second picture comes late: repeats fill up to the limit and no further.
    r.recorder.pushFrame(grey(40), 0);
    // At 5 a second the slots are 200 ms apart, so 1000 ms is slot 5. Slots 1 and 2 repeat the
    // first picture, and the limit of 3 is reached before this picture is used.
    r.recorder.pushFrame(grey(80), 1000 * kMs);
    const Ending e = r.wait();
    EXPECT_EQ(e.reason, RecordEnd::Limit);
    EXPECT_EQ(e.stats.written, 3);
    EXPECT_EQ(e.stats.repeated, 2);
    EXPECT_TRUE(r.recorder.done());
    r.recorder.pushFrame(grey(120), 1200 * kMs); // ignored once done
    // The file still holds 3 frames after the ignored push.
    EXPECT_EQ(MovieFacts::read(path).frames.size(), 3);
}

TEST(AviRecorder, WritesCameraJpegsUntouched)
{
    // Camera-style JPEG packets, made by the MJPEG encoder here.
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    av::CodecContextPtr enc(avcodec_alloc_context3(codec));
    enc->width = 352;
    enc->height = 288;
    enc->pix_fmt = AV_PIX_FMT_YUVJ420P;
    // The encoder needs a time base to open; the recorder gets its own timing from the timestamps.
    enc->time_base = {1, 30};
    ASSERT_GE(avcodec_open2(enc.get(), codec, nullptr), 0);
    // params describe the packets for the recorder; they are freed only after the recording has
    // ended.
    AVCodecParameters* params = avcodec_parameters_alloc();
    avcodec_parameters_from_context(params, enc.get());
    std::vector<av::PacketPtr> jpegs;
    for (int v : {30, 130, 230}) {
        auto f = grey(v);
        ASSERT_GE(avcodec_send_frame(enc.get(), f.get()), 0);
        av::PacketPtr p(av_packet_alloc());
        ASSERT_GE(avcodec_receive_packet(enc.get(), p.get()), 0);
        jpegs.push_back(std::move(p));
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("remux.avi"));
    Recording r;
    QString why;
    ASSERT_TRUE(r.recorder.start(path, 30, 0, &why));
    r.recorder.pushPacket(jpegs[0].get(), params, 0);
    // At 30 a second, 33333 µs is slot 1 and 100000 µs is slot 3, so slot 2 repeats the second
    // JPEG. That gives 4 written and 1 repeated.
    r.recorder.pushPacket(jpegs[1].get(), params, 33333);
    r.recorder.pushPacket(jpegs[2].get(), params, 100000); // one slot late
    r.recorder.finish(RecordEnd::Stopped);
    const Ending e = r.wait();
    avcodec_parameters_free(&params);
    EXPECT_EQ(e.stats.written, 4);
    EXPECT_EQ(e.stats.repeated, 1);

    const MovieFacts m = MovieFacts::read(path);
    ASSERT_EQ(m.frames.size(), 4);
    EXPECT_EQ(m.codec, AV_CODEC_ID_MJPEG);
    auto bytes = [&](int i) {
        return QByteArray(reinterpret_cast<const char*>(jpegs[i]->data), jpegs[i]->size);
    };
    // Each frame in the file equals the encoder's packet byte for byte, so the packets were copied
    // and not encoded again.
    EXPECT_EQ(m.frames[0], bytes(0));
    EXPECT_EQ(m.frames[1], bytes(1));
    EXPECT_EQ(m.frames[2], bytes(1));
    EXPECT_EQ(m.frames[3], bytes(2));
}

TEST(AviRecorder, NothingRecordedLeavesNoFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.avi"));
    Recording r;
    QString why;
    ASSERT_TRUE(r.recorder.start(path, 10, 0, &why));
    r.recorder.finish(RecordEnd::Stopped);
    const Ending e = r.wait();
    // Finishing before any frame gives NotStarted, no begin callback and no file.
    EXPECT_EQ(e.reason, RecordEnd::NotStarted);
    EXPECT_EQ(e.stats.written, 0);
    EXPECT_EQ(r.began, 0);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(AviRecorder, RefusesAFileThatCannotBeMade)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("no such folder/x.avi"));
    Recording r;
    QString why;
    // The parent folder does not exist, so start fails and why names the path.
    EXPECT_FALSE(r.recorder.start(path, 10, 0, &why));
    EXPECT_TRUE(why.contains(path)) << why.toStdString();
}

// A microphone whose clock runs 2 % fast or slow against the camera's, and that starts before the
// first picture: every run of samples still lands where its time stamp says (within 5 ms), and the
// sound ends with the last picture.
TEST(AviRecorder, SoundStaysOnThePicturesClock)
{
    for (const double clockRatio : {1.02, 0.98}) {
        SCOPED_TRACE(clockRatio);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sound.avi"));
        Recording r;
        QString why;
        // The trailing true asks for a sound track.
        ASSERT_TRUE(r.recorder.start(path, 30, 0, &why, true)) << why.toStdString();
        const qint64 t0 = 7000 * kMs;
        // Each chunk holds 10 ms of samples.
        constexpr int kChunk = kSoundRate / 100;
        // Chunks k = 0, 1 ... are stamped as the device's clock says; each holds the value k + 1, so
        // the file shows where each went. The first ones come before the first picture.
        auto stamp = [&](int k) { return t0 - 50 * kMs + qint64(k * 10 * kMs * clockRatio); };
        int k = 0;
        for (int frame = 0; frame < 90; ++frame) {
            const qint64 at = t0 + frame * 1000000 / 30;
            // Before each picture, every chunk stamped earlier than 33 ms after it is pushed, so
            // the sound runs a little ahead of the pictures.
            while (stamp(k) < at + 33 * kMs) {
                r.recorder.pushSound(std::vector<qint16>(kChunk, qint16(k + 1)), stamp(k));
                ++k;
            }
            r.recorder.pushFrame(grey(100), at);
        }
        r.recorder.finish(RecordEnd::Stopped);
        const Ending e = r.wait();
        EXPECT_EQ(e.stats.written, 90);

        const MovieFacts m = MovieFacts::read(path);
        ASSERT_EQ(m.soundRate, kSoundRate);
        // 90 frames at 30 a second make 3 s, which is three seconds' worth of samples.
        EXPECT_EQ(qint64(m.sound.size()), 90 * kSoundRate / 30); // as long as the pictures
        EXPECT_EQ(e.stats.soundSamples, qint64(m.sound.size()));
        // A fast clock must be stretched and a slow one trimmed, by more than one chunk in total.
        EXPECT_GT(clockRatio > 1 ? e.stats.soundStretched : e.stats.soundTrimmed, kSoundRate / 100);
        // Where each chunk's last sample landed (a trimmed chunk loses samples at its front, so the
        // last one is the one that is always there).
        std::map<int, qint64> last;
        for (std::size_t i = 0; i < m.sound.size(); ++i) {
            // Chunk values are k + 1 and silence is 0, so the last write for each value gives the
            // index of that chunk's last sample.
            if (m.sound[i] > 0) last[m.sound[i] - 1] = qint64(i);
        }
        // At least 80 % of the pushed chunks must appear; early chunks stamped before the first
        // picture, and trimmed ones, may be missing.
        EXPECT_GT(int(last.size()), k * 8 / 10);
        for (const auto& [c, index] : last) {
            // The chunk's stamp relative to the first picture, turned into samples, plus kChunk -
            // 1 gives the index of its last sample. With a ratio of 0.98, chunk 10 starts 48 ms
            // in.
            const qint64 expected = (stamp(c) - t0) * kSoundRate / 1000000 + kChunk - 1;
            // The allowed error of kSoundRate / 200 samples is 5 ms.
            EXPECT_LE(std::abs(index - expected), kSoundRate / 200 + 1) << "chunk " << c; // + rounding
        }
    }
}
