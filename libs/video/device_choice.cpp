/*
 * Keeps one process-wide DeviceChoice pointer behind a mutex. Reads fall back to "auto" and keeps
 * are dropped while none is set, and the lock is held across each virtual call, so the pointer
 * cannot be swapped in the middle of one.
 */
#include "device_choice.h"

#include <mutex>

namespace video {
namespace {
std::mutex g_mutex;
DeviceChoice* g_choice = nullptr;
} // namespace

void SetDeviceChoice(DeviceChoice* choice)
{
    std::lock_guard lock(g_mutex);
    g_choice = choice;
}

QString ChosenCamera()
{
    std::lock_guard lock(g_mutex);
    return g_choice ? g_choice->camera() : QStringLiteral("auto");
}

QString ChosenMicrophone()
{
    std::lock_guard lock(g_mutex);
    return g_choice ? g_choice->microphone() : QStringLiteral("auto");
}

void KeepChosenCamera(const QString& device)
{
    std::lock_guard lock(g_mutex);
    if (g_choice) g_choice->keepCamera(device);
}

void KeepChosenMicrophone(const QString& device)
{
    std::lock_guard lock(g_mutex);
    if (g_choice) g_choice->keepMicrophone(device);
}

} // namespace video
