#pragma once

#include <QString>

#include <atomic>
#include <functional>

// Writes a self-playing executable: a copy of the player program, the movie re-encoded for it, and the
// trailer that tells the player where the movie is. The file is written under a temporary name beside
// the destination and renamed when complete, so a failed or stopped packing leaves no file behind.
class ExePacker
{
public:
    enum class Outcome
    {
        Packed,
        Failed,
        Stopped,
        DiskFull,
    };

    struct Job
    {
        QString player; // the player program to copy
        QString source; // the movie
        QString destination;
        int quality = 70;
    };

    // `begin` receives the frames expected (0: unknown) once the movie is open, `progress` the frames
    // written so far; both are called on the packing thread.
    std::function<void(int)> begin;
    std::function<void(int)> progress;

    Outcome pack(const Job& job, const std::atomic_bool& cancel);
    // Why the last packing did not succeed, in words.
    QString errorString() const { return m_error; }

private:
    Outcome fail(Outcome outcome, const QString& text);

    QString m_error;
};
