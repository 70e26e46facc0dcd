#pragma once

#include <QString>

// The simple-mail library: hands a file to the desktop's default mail client, which opens its send
// form with the file attached. Behind it is `xdg-email --attach FILE`, started with an argument list
// (never through a shell). Every call returns 0 for success.

// True when a default mail client can be reached: `xdg-email` is on the PATH.
bool SimpleMailAvailable();

// Opens a mail session: 0 when xdg-email is on the PATH, 1 otherwise.
int MailLogon(int session);
// Opens the mail client's send form with the file attached; 0 when xdg-email took it. The file is
// passed by its absolute path, so a name beginning with '-' never reads as an option. The call keeps
// the calling thread's events flowing while xdg-email runs; a client that keeps xdg-email waiting
// longer than a few seconds has its form open, which counts as success.
int MailSendDocument(int session, const QString& attachment, const QString& reserved);
// Ends the session: 0.
int MailLogoff(int session);

// The exit status of the last MailSendDocument (xdg-email's: 2 a missing file, 3 no mail client ...),
// or -1 when xdg-email could not be started.
int LastMailStatus();
