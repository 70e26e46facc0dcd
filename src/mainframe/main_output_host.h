#pragma once

#include "output_host.h"

#include <QPointer>

class CMainFrame;

// The main window as packing and mailing see it: its window, its preview and the file mailed last.
class Main_output_host : public Output_host
{
public:
    explicit Main_output_host(CMainFrame* frame) : m_frame(frame) {}

    QWidget* main_window() override;
    void stop_playback() override;
    void set_live_video(bool on) override;
    void set_indicator_text(const QString& text) override;
    QString last_mailed() const override { return m_lastMailed; }
    void set_last_mailed(const QString& path) override { m_lastMailed = path; }
    bool pack_movie(const QString& source, QString& out) override;

private:
    QPointer<CMainFrame> m_frame;
    QString m_lastMailed;
};
