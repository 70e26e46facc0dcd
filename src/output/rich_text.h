#pragma once

#include <QByteArray>
#include <QString>

// The help texts of the mail notes are rich text (RTF) or HTML files. Qt shows HTML; this reads the
// part of RTF that such a note uses: paragraphs and line breaks, bold, italic and underlined text,
// tabs, special characters (\'hh in the Windows Latin-1 code page, \uN with its fallback), and skips
// the font table, colour table, style sheet, pictures and every "\*" destination. Anything else is
// left out, never shown as code. Nesting deeper than any real file needs ends the reading there.
QString RtfToHtml(const QByteArray& rtf);

// The help file as HTML: RTF (a file beginning with "{\rtf") converted, anything else taken as HTML.
// Empty when the file cannot be read or is larger than a help text could be.
QString LoadHelpText(const QString& path);
