#pragma once

#include <QString>

class Output_host;

// The main window's send-mail command (message 0x407 with the file): asks for the mail client unless
// the user turned that off (Setup_mail_db), packs a movie into a self-playing executable (the host's
// pack_movie), copies the file into the temporary directory as "CF_" + its name, remembers it as the
// last mailed file and hands the copy to the chosen client. Every failure is told to the user; the
// preview's indicator shows "Stand by" at the end.
void SendMail(Output_host& host, const QString& path);

// The copy of the file that goes to the mail client: TempDir() + "/CF_" + its file name, replaced if
// it exists. When no copy can be made the file itself is handed over.
QString MailAttachmentCopy(const QString& path);
