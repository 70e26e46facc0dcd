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
// The close request the exit button queues (the window system's own close message).
constexpr int CloseRequest = 0x0010;
} // namespace MainMessage
