/*
 * Wraps QFileDialog to pick one existing file. At construction it turns a bar-separated filter
 * string into Qt's name-filter syntax, and after the dialog runs it reads the accepted choice
 * back.
 */
#include "copen_image_dlg.h"

COpenImageDlg::COpenImageDlg(const QString& title, const QString& filter, QWidget* parent)
    : QFileDialog(parent, title)
{
    setObjectName(QStringLiteral("OpenImageDialog"));
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    setDefaultSuffix(QStringLiteral("bmp"));
    setNameFilter(ToNameFilters(filter));
}

QString COpenImageDlg::GetPathName() const
{
    // A rejected dialog, or an accepted one with no selection, yields an empty string.
    if (result() != QDialog::Accepted) return {};
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}

QString COpenImageDlg::ToNameFilters(const QString& filter)
{
    QStringList filters;
    // A string with no bars is a single part, so the loop never runs and only the all-files filter
    // is offered.
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Pairs of description and patterns; the list ends at the first empty description.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        if (description.isEmpty()) break;
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString pattern = p.trimmed();
            patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        }
        // A description with nothing after it still lists every file.
        if (patterns.isEmpty()) patterns << QStringLiteral("*");
        // The description's own "(...)" is for the eye; the real patterns follow in parentheses.
        if (const qsizetype open = description.lastIndexOf(QLatin1Char('('));
            open > 0 && description.endsWith(QLatin1Char(')')))
            description = description.left(open).trimmed();
        // Example: "Bitmap Files (*.bmp)" with "*.bmp; *.dib" loses its own parentheses and
        // becomes "Bitmap Files (*.bmp *.dib)".
        filters << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
    }
    if (filters.isEmpty()) filters << QStringLiteral("All Files (*)");
    return filters.join(QStringLiteral(";;"));
}
