#pragma once

#include "frame_source.h"
#include "v4l2_camera.h"

namespace video {

// A V4L2 camera read through libavdevice's v4l2 input. It asks for MJPEG when the camera offers it at
// the capture size (so a recording can keep the camera's own JPEG pictures), else YUYV or what the
// camera has, at the capture size or the nearest it offers. Packets come out as the camera gives them.
class V4l2Source : public FrameSource
{
public:
    V4l2Source(QString device, int width, int height);

    bool open(int rate, SourceState* state, QString* why) override;
    void close() override;
    Read read(SourceFrame& out) override;
    const AVCodecParameters* parameters() const override;
    int rate() const override { return m_choice.rate; }
    bool wantsReopenFor(int asked) const override;

private:
    QString m_device;
    int m_width;
    int m_height;
    QList<CameraMode> m_modes;
    CameraChoice m_choice;
    av::InputFormatPtr m_input;
    int m_stream = -1;
    int m_fd = -1; // the input's descriptor on the device, or -1
};

} // namespace video
