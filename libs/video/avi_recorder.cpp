#include "avi_recorder.h"

#include "sound_source.h"

#include <QFile>

extern "C" {
#include <libavutil/opt.h>
}

#include <chrono>
#include <cmath>
#include <cstring>

namespace video {
namespace {

// Pictures waiting for the writer: three seconds at 30 frames per second.
constexpr std::size_t kQueueLimit = 90;
// The JPEG quantiser of encoded pictures: 3 looks like the camera's own MJPEG at about 20 KB a picture.
constexpr int kQuantiser = 3;
// Sound waiting for the writer, in chunks (devices hand over 10 to 20 ms at a time): many seconds.
constexpr std::size_t kSoundQueueLimit = 1500;
// How far the microphone's clock may part from the camera's before the sound is moved back onto it:
// 5 ms, far below one frame, and seldom enough that no correction is heard.
constexpr qint64 kSoundSlack = kSoundRate / 200;
// Silence is written in runs of at most this many samples.
constexpr qint64 kSilenceRun = kSoundRate / 10;
// How long the writer waits at the end for the sound of the last pictures.
constexpr int kSoundTailMs = 250;

} // namespace

AviRecorder::AviRecorder(Began began, Ended ended) : m_began(std::move(began)), m_ended(std::move(ended)) {}

AviRecorder::~AviRecorder()
{
    finish(RecordEnd::Stopped);
    if (m_thread.joinable()) m_thread.join();
    avcodec_parameters_free(&m_packetParams);
}

bool AviRecorder::start(const QString& path, int rate, int frameLimit, QString* why, bool withSound)
{
    m_path = path;
    m_withSound = withSound;
    m_rate = std::max(1, rate);
    m_limit = std::max(0, frameLimit);
    const QByteArray file = QFile::encodeName(path);
    AVFormatContext* output = nullptr;
    int err = avformat_alloc_output_context2(&output, nullptr, "avi", file.constData());
    m_output.reset(output);
    if (err >= 0) err = avio_open(&m_output->pb, file.constData(), AVIO_FLAG_WRITE);
    if (err < 0) {
        *why = QStringLiteral("cannot create %1: %2").arg(path, av::errorText(err));
        m_output.reset();
        return false;
    }
    m_thread = std::thread([this] { run(); });
    return true;
}

void AviRecorder::pushPacket(const AVPacket* packet, const AVCodecParameters* params, qint64 timeUs)
{
    Item item;
    item.packet.reset(av_packet_clone(packet));
    item.timeUs = timeUs;
    std::lock_guard lock(m_mutex);
    if (m_finishing || m_done || !item.packet) return;
    if (!m_packetParams) {
        m_packetParams = avcodec_parameters_alloc();
        if (!m_packetParams || avcodec_parameters_copy(m_packetParams, params) < 0) return;
    }
    if (m_queue.size() - m_queuedSound >= kQueueLimit) { // pictures only: sound has its own limit
        ++m_stats.dropped;
        return;
    }
    m_queue.push_back(std::move(item));
    m_wake.notify_one();
}

void AviRecorder::pushFrame(av::FramePtr frame, qint64 timeUs)
{
    std::lock_guard lock(m_mutex);
    if (m_finishing || m_done) return;
    if (m_queue.size() - m_queuedSound >= kQueueLimit) { // pictures only: sound has its own limit
        ++m_stats.dropped;
        return;
    }
    Item item;
    item.frame = std::move(frame);
    item.timeUs = timeUs;
    m_queue.push_back(std::move(item));
    m_wake.notify_one();
}

void AviRecorder::pushSound(std::vector<qint16> samples, qint64 timeUs)
{
    if (!m_withSound || samples.empty()) return;
    std::lock_guard lock(m_mutex);
    // Sound is still taken while the writer finishes: it may cover the last pictures.
    if (m_done) return;
    if (m_queuedSound >= kSoundQueueLimit) return; // the gap is filled with silence when it is placed
    Item item;
    item.sound = std::move(samples);
    item.timeUs = timeUs;
    m_queue.push_back(std::move(item));
    ++m_queuedSound;
    m_wake.notify_one();
}

void AviRecorder::finish(RecordEnd why)
{
    std::lock_guard lock(m_mutex);
    if (!m_finishing) {
        m_finishing = true;
        m_endReason = why;
    }
    m_wake.notify_one();
}

RecordStats AviRecorder::stats() const
{
    std::lock_guard lock(m_mutex);
    return m_stats;
}

void AviRecorder::run()
{
    RecordEnd reason = RecordEnd::Stopped;
    QString why;
    for (;;) {
        Item item;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return !m_queue.empty() || m_finishing; });
            if (m_queue.empty()) {
                reason = m_endReason;
                break;
            }
            item = std::move(m_queue.front());
            m_queue.pop_front();
            if (!item.sound.empty()) --m_queuedSound;
        }
        if (!item.sound.empty()) {
            if (!placeSound(item, &why)) {
                reason = RecordEnd::WriteFailed;
                break;
            }
            continue;
        }
        if (!writeItem(item, &why) || !flushSound(m_nextSlot * kSoundRate / m_rate, &why)) {
            reason = RecordEnd::WriteFailed;
            break;
        }
        if (m_limit && m_nextSlot >= m_limit) {
            reason = RecordEnd::Limit;
            break;
        }
    }

    if (m_soundStream && reason != RecordEnd::WriteFailed && !finishSound(&why))
        reason = RecordEnd::WriteFailed;
    const RecordStats stats = this->stats();
    if (stats.written == 0 && reason != RecordEnd::WriteFailed)
        reason = reason == RecordEnd::CameraLost ? RecordEnd::CameraLost : RecordEnd::NotStarted;
    // A failed write keeps what was written: the file may still be readable up to that point.
    closeFile(stats.written > 0);
    {
        std::lock_guard lock(m_mutex);
        m_finishing = true;
        m_queue.clear();
    }
    m_done = true;
    if (m_ended) m_ended(stats, reason, why);
}

bool AviRecorder::writeItem(Item& item, QString* why)
{
    if (!m_stream) {
        if (!setUpStream(item, why)) return false;
        m_firstUs = item.timeUs;
        // Sound from before the first picture: what falls before it is left out as it is placed.
        while (!m_earlySound.empty()) {
            const Item early = std::move(m_earlySound.front());
            m_earlySound.pop_front();
            if (!placeSound(early, why)) return false;
        }
    }
    // The slot this picture was taken for, to the nearest frame.
    const qint64 slot = std::llround(double(item.timeUs - m_firstUs) * m_rate / 1e6);
    if (slot < m_nextSlot) {
        std::lock_guard lock(m_mutex);
        ++m_stats.dropped;
        return true;
    }
    while (m_last && m_nextSlot < slot && (!m_limit || m_nextSlot < m_limit)) {
        if (!writeAt(m_last.get(), m_nextSlot, why)) return false;
        std::lock_guard lock(m_mutex);
        ++m_stats.repeated;
    }
    if (m_limit && m_nextSlot >= m_limit) return true;
    if (item.packet) {
        m_last = std::move(item.packet);
        return writeAt(m_last.get(), m_nextSlot, why);
    }
    return encode(item.frame.get(), why);
}

bool AviRecorder::setUpStream(const Item& item, QString* why)
{
    m_stream = avformat_new_stream(m_output.get(), nullptr);
    if (!m_stream) {
        *why = QStringLiteral("out of memory");
        return false;
    }
    const AVRational timeBase{1, m_rate};
    int err = 0;
    if (item.packet) {
        AVCodecParameters* params;
        {
            std::lock_guard lock(m_mutex);
            params = m_packetParams;
        }
        err = avcodec_parameters_copy(m_stream->codecpar, params);
        // The camera's tag means nothing in AVI; the muxer picks MJPG.
        m_stream->codecpar->codec_tag = 0;
    } else {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
        m_encoder.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
        if (!m_encoder) {
            *why = QStringLiteral("no MJPEG encoder");
            return false;
        }
        AVCodecContext* c = m_encoder.get();
        c->width = item.frame->width;
        c->height = item.frame->height;
        c->pix_fmt = AV_PIX_FMT_YUVJ420P;
        c->color_range = AVCOL_RANGE_JPEG;
        c->time_base = timeBase;
        c->framerate = AVRational{m_rate, 1};
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = FF_QP2LAMBDA * kQuantiser;
        if (m_output->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        err = avcodec_open2(c, codec, nullptr);
        if (err >= 0) err = avcodec_parameters_from_context(m_stream->codecpar, c);
    }
    if (err >= 0) {
        m_stream->time_base = timeBase;
        m_stream->avg_frame_rate = AVRational{m_rate, 1};
        m_stream->r_frame_rate = AVRational{m_rate, 1};
        if (m_withSound && !setUpSoundStream(why)) return false;
        err = avformat_write_header(m_output.get(), nullptr);
    }
    if (err < 0) {
        *why = QStringLiteral("cannot start %1: %2").arg(m_path, av::errorText(err));
        return false;
    }
    m_headerWritten = true;
    return true;
}

bool AviRecorder::encode(AVFrame* frame, QString* why)
{
    frame->pts = m_nextSlot;
    // With a fixed quantiser the encoder takes it from each frame, not from its own settings.
    frame->quality = m_encoder->global_quality;
    int err = avcodec_send_frame(m_encoder.get(), frame);
    av::PacketPtr pkt(av_packet_alloc());
    while (err >= 0) {
        err = avcodec_receive_packet(m_encoder.get(), pkt.get());
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return true;
        if (err < 0) break;
        // MJPEG has no delay: the packet belongs to the slot just sent.
        m_last.reset(av_packet_clone(pkt.get()));
        av_packet_unref(pkt.get());
        if (!m_last || !writeAt(m_last.get(), m_nextSlot, why)) return false;
    }
    *why = QStringLiteral("cannot encode: %1").arg(av::errorText(err));
    return false;
}

bool AviRecorder::writeAt(const AVPacket* packet, qint64 slot, QString* why)
{
    av::PacketPtr copy(av_packet_clone(packet));
    if (!copy) {
        *why = QStringLiteral("out of memory");
        return false;
    }
    copy->stream_index = m_stream->index;
    copy->pts = copy->dts = slot;
    copy->duration = 1;
    copy->pos = -1;
    copy->flags |= AV_PKT_FLAG_KEY; // every JPEG picture stands alone
    av_packet_rescale_ts(copy.get(), AVRational{1, m_rate}, m_stream->time_base);
    const int err = av_interleaved_write_frame(m_output.get(), copy.get());
    if (err < 0) {
        *why = QStringLiteral("cannot write %1: %2").arg(m_path, av::errorText(err));
        return false;
    }
    ++m_nextSlot;
    const bool first = [this] {
        std::lock_guard lock(m_mutex);
        return ++m_stats.written == 1;
    }();
    if (first && m_began) m_began();
    return true;
}

bool AviRecorder::setUpSoundStream(QString* why)
{
    m_soundStream = avformat_new_stream(m_output.get(), nullptr);
    if (!m_soundStream) {
        *why = QStringLiteral("out of memory");
        return false;
    }
    AVCodecParameters* p = m_soundStream->codecpar;
    p->codec_type = AVMEDIA_TYPE_AUDIO;
    p->codec_id = AV_CODEC_ID_PCM_S16LE;
    p->sample_rate = kSoundRate;
    av_channel_layout_default(&p->ch_layout, kSoundChannels);
    p->bits_per_coded_sample = 16;
    p->block_align = 2 * kSoundChannels;
    p->bit_rate = qint64(kSoundBytesPerSecond) * 8;
    m_soundStream->time_base = AVRational{1, kSoundRate};
    return true;
}

bool AviRecorder::placeSound(const Item& item, QString*)
{
    if (!m_stream) {
        // Before the first picture nothing says where sound belongs yet; keep the last few seconds.
        m_earlySound.push_back(Item{nullptr, nullptr, item.sound, item.timeUs});
        if (m_earlySound.size() > kSoundQueueLimit) m_earlySound.pop_front();
        return true;
    }
    if (!m_soundStream) return true;
    const qint64 count = qint64(item.sound.size()) / kSoundChannels;
    // Where the first sample belongs on the pictures' clock, and how far the stream is from it.
    const qint64 at = std::llround(double(item.timeUs - m_firstUs) * kSoundRate / 1e6);
    const qint64 drift = at - m_soundPlaced;
    qint64 skip = 0;
    if (drift > kSoundSlack) {
        m_soundPending.insert(m_soundPending.end(), size_t(drift) * kSoundChannels, qint16(0));
        m_soundPlaced += drift;
        std::lock_guard lock(m_mutex);
        m_stats.soundStretched += drift;
    } else if (drift < -kSoundSlack) {
        skip = std::min(count, -drift);
        std::lock_guard lock(m_mutex);
        m_stats.soundTrimmed += skip;
    }
    if (skip >= count) return true;
    m_soundPending.insert(m_soundPending.end(), item.sound.begin() + skip * kSoundChannels, item.sound.end());
    m_soundPlaced += count - skip;
    return true;
}

bool AviRecorder::flushSound(qint64 end, QString* why)
{
    if (!m_soundStream) return true;
    const qint64 written = m_soundPlaced - qint64(m_soundPending.size()) / kSoundChannels;
    const qint64 n = std::min(qint64(m_soundPending.size()) / kSoundChannels, end - written);
    if (n <= 0) return true;
    if (!writeSamples(m_soundPending.data(), n, why)) return false;
    m_soundPending.erase(m_soundPending.begin(), m_soundPending.begin() + n * kSoundChannels);
    return true;
}

bool AviRecorder::finishSound(QString* why)
{
    // The sound ends with the last picture. The microphone hands over its samples a little after it
    // heard them: wait a moment for those that cover the last pictures.
    const qint64 end = m_nextSlot * kSoundRate / m_rate;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSoundTailMs);
    while (m_soundPlaced < end && std::chrono::steady_clock::now() < deadline) {
        Item item;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait_until(lock, deadline, [this] { return m_queuedSound > 0; });
            while (!m_queue.empty() && m_queue.front().sound.empty())
                m_queue.pop_front(); // pictures after the end are not written
            if (m_queue.empty()) continue;
            item = std::move(m_queue.front());
            m_queue.pop_front();
            --m_queuedSound;
        }
        placeSound(item, why);
    }
    if (!flushSound(end, why)) return false;
    const qint64 written = m_soundPlaced - qint64(m_soundPending.size()) / kSoundChannels;
    {
        std::lock_guard lock(m_mutex);
        if (written < end) m_stats.soundStretched += end - written;
        m_stats.soundTrimmed += qint64(m_soundPending.size()) / kSoundChannels;
    }
    m_soundPending.clear();
    return written >= end || writeSilence(end - written, why);
}

bool AviRecorder::writeSamples(const qint16* samples, qint64 count, QString* why)
{
    const int bytes = int(count * 2 * kSoundChannels);
    av::PacketPtr pkt(av_packet_alloc());
    if (!pkt || av_new_packet(pkt.get(), bytes) < 0) {
        *why = QStringLiteral("out of memory");
        return false;
    }
    if (samples)
        std::memcpy(pkt->data, samples, size_t(bytes));
    else
        std::memset(pkt->data, 0, size_t(bytes));
    pkt->stream_index = m_soundStream->index;
    pkt->pts = pkt->dts = m_soundWritten;
    pkt->duration = count;
    pkt->flags |= AV_PKT_FLAG_KEY;
    av_packet_rescale_ts(pkt.get(), AVRational{1, kSoundRate}, m_soundStream->time_base);
    const int err = av_interleaved_write_frame(m_output.get(), pkt.get());
    if (err < 0) {
        *why = QStringLiteral("cannot write %1: %2").arg(m_path, av::errorText(err));
        return false;
    }
    m_soundWritten += count;
    std::lock_guard lock(m_mutex);
    m_stats.soundSamples += count;
    return true;
}

bool AviRecorder::writeSilence(qint64 count, QString* why)
{
    while (count > 0) {
        const qint64 run = std::min(count, kSilenceRun);
        if (!writeSamples(nullptr, run, why)) return false;
        count -= run;
    }
    return true;
}

void AviRecorder::closeFile(bool keep)
{
    if (!m_output) return;
    if (m_headerWritten) av_write_trailer(m_output.get());
    m_output.reset();
    m_stream = nullptr;
    m_soundStream = nullptr;
    if (!keep) QFile::remove(m_path);
}

} // namespace video
