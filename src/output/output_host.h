#pragma once

#include <QString>

class QWidget;

// What packing a movie and mailing a file need from the main window. The main window implements it;
// tests give a small fake. Every call comes on the user-interface thread.
class Output_host
{
public:
    virtual ~Output_host() = default;

    // The window that owns the output dialogs; disabled while a movie is packed. May be null.
    virtual QWidget* main_window() = 0;
    // Stops the storyboard's and the preview's playback (before a movie is packed for mailing).
    virtual void stop_playback() = 0;
    // Pauses (false) or resumes (true) the clip view's live video around a packing.
    virtual void set_live_video(bool on) = 0;
    // The text of the preview's indicator.
    virtual void set_indicator_text(const QString& text) = 0;

    // The file most recently handed to a mail client (after a packing: the executable). Packing
    // reuses the executable when it is the one mailed last.
    virtual QString last_mailed() const = 0;
    virtual void set_last_mailed(const QString& path) = 0;

    // Packs the movie at `source` into a self-playing executable in the temporary directory and sets
    // `out` to its path. False when it cannot or the user stopped it (the user has been told what
    // needs telling). Raises FileException when the finished executable cannot be read. The main
    // window answers with PackMovie (pack_movie.h).
    virtual bool pack_movie(const QString& source, QString& out) = 0;
};

// A file that cannot be opened, with the system's reason for it. Raised by the output operations;
// the mail command shows the text as it stands.
class FileException
{
public:
    explicit FileException(QString text) : m_text(std::move(text)) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// Why the file cannot be opened for reading, as a sentence naming the file and the system's reason
// ("/t/a.exe cannot be opened: No such file or directory."), or an empty text when it can.
QString FileReadError(const QString& path);
