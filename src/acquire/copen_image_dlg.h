#pragma once

#include <QFileDialog>

// The open-file dialog of the Insert image command: a title given at construction, a filter in the
// "description|patterns|...||" form of the language file, the default extension "bmp".
class COpenImageDlg : public QFileDialog
{
public:
    COpenImageDlg(const QString& title, const QString& filter, QWidget* parent = nullptr);

    // The chosen file after the dialog was accepted, else empty.
    QString GetPathName() const;

    // "Bitmap Files (*.bmp)|*.bmp|All Files (*.*)|*.*||" becomes
    // "Bitmap Files (*.bmp);;All Files (*)": Qt reads the patterns from the parentheses, and "*.*"
    // would miss the many Linux file names without a dot.
    static QString ToNameFilters(const QString& filter);
};
