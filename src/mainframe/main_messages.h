#pragma once

// The command and notification messages of the main window (WindowMessage numbers). The numbers are
// the program's internal protocol: the buttons, the preview, the render and the conversion libraries
// send them.
namespace MainMessage {
constexpr int SelectPage = 0x401; // wParam: the page id (101, 102, 103)
constexpr int InsertImage = 0x402;
constexpr int DeleteObject = 0x403;
constexpr int NewStory = 0x404;
constexpr int DeleteClip = 0x405;
constexpr int Render = 0x406;
constexpr int SendMailFile = 0x407; // text: the file to mail
constexpr int NewMovie = 0x409;     // text: a rendered movie, for the result pool
constexpr int SelectDevice = 0x40A;
constexpr int AcquireImage = 0x40B;
constexpr int Preferences = 0x40C;
constexpr int NewRecording = 0x40D; // text: a recorded video, for the video pool
constexpr int PreviewResult = 0x40E;
constexpr int ReturnToBluecast = 0x40F;
constexpr int NewSnapshot = 0x410; // text: a snapshot, for the image pool
// Progress of long operations. Begin messages carry the total in lParam, progress messages the
// amount done in wParam; the main window is busy from a begin message to its end message.
constexpr int RenderBegin = 0x1400;
constexpr int RenderProgress = 0x1401;
constexpr int RenderEnd = 0x1402;
constexpr int ConvertBegin = 0x2400;
constexpr int ConvertProgress = 0x2401; // ignored
constexpr int ConvertEnd = 0x2402;
constexpr int CompressBegin = 0x4032;
constexpr int CompressProgress = 0x4033;
constexpr int CompressEnd = 0x4034;
// The close request the exit button queues (the window system's own close message).
constexpr int CloseRequest = 0x0010;
} // namespace MainMessage
