// Plume.exe: the mail program of Cinefold Studio. Cinefold Studio starts it and hands it a file
// through the local socket "TPLUME"; every file handed over opens a mail to write and send.
// "Plume.exe FILE" opens a mail with that file from the command line.
#include "compose_window.h"
#include "plume_handover.h"
#include "plume_listener.h"
#include "smtp_settings.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Plume"));
    QApplication::setApplicationDisplayName(QStringLiteral("Plume"));
    const QString settings = SmtpSettings::DefaultFile();

    PlumeListener listener;
    const QStringList args = QApplication::arguments().mid(1);
    if (!listener.listen()) {
        // Another Plume listens: it takes the file, this one ends.
        for (const QString& file : args)
            PlumeHandOver::Send(PlumeHandOver::KindFor(file), file, 3000);
        if (args.isEmpty()) std::fprintf(stderr, "Plume: already running.\n");
        return 0;
    }

    int opened = 0;
    auto compose = [&](const QString& path) {
        auto* window = new ComposeWindow(settings);
        window->setAttachment(path);
        window->show();
        window->raise();
        window->activateWindow();
        ++opened;
    };
    QObject::connect(&listener, &PlumeListener::fileHandedOver, &app,
                     [&](quint32, const QString& path) { compose(path); });
    for (const QString& file : args)
        compose(file);
    // Started by hand, or the hand-over never came: give the user an empty mail to write.
    QTimer::singleShot(3000, &app, [&] {
        if (opened == 0) compose({});
    });
    return app.exec();
}
