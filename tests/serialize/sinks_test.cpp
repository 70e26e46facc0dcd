// The two process-wide sinks: each binds once, on first use, to its file in the module directory.
// (A program of its own, because the binding lasts for the process.)
#include "../app/qstring_print.h"

#include "error.h"
#include "wnd_serializer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(Sinks, BindOnceToTheirOwnFilesAndReportHandlersLines)
{
    QTemporaryDir home;
    qputenv("CINEFOLD_HOME", QFile::encodeName(home.path()));
    const QString errorFile = home.filePath(QStringLiteral("Cinefold.error.txt"));
    const QString logFile = home.filePath(QStringLiteral("Cinefold.log.txt"));
    QFile(errorFile).open(QIODevice::WriteOnly); // only the error file is there at first use

    EXPECT_TRUE(err_wnd().bound());
    EXPECT_FALSE(log_wnd().bound());
    QFile(logFile).open(QIODevice::WriteOnly); // too late: the log sink stays unbound
    EXPECT_EQ(&log_wnd(), &log_wnd());

    const int before = Error::count;
    try {
        Raise(Error("ClipView::sel_avi_file(), exp"));
    } catch (const Error& e) {
        ReportError("CMainFrame::OnCreate()", e);
    }
    EXPECT_EQ(Error::count, before);
    ReportUnknown("CMainFrame::InitInstance()");
    log_wnd() << "Error::count == " << qint32(0) << "\r\n";

    EXPECT_EQ(readAll(errorFile),
              QByteArray("CMainFrame::OnCreate(), Warning! ClipView::sel_avi_file(), exp\r\n"
                         "CMainFrame::InitInstance(), unknown\r\n"));
    EXPECT_EQ(readAll(logFile), QByteArray());
}
} // namespace
