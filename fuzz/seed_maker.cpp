// seed_maker DIR: writes the seed inputs of every fuzz target into DIR/<target>/.
#include "seeds.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: seed_maker DIR\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    av_log_set_level(AV_LOG_ERROR);
    QGuiApplication app(argc, argv); // the movie stamps draw text
    QString error;
    if (!MakeFuzzSeeds(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "seed_maker: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
