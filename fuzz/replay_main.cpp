// A fuzz target's entry run over its seeds, in the normal build and test run: the seeds are made fresh
// (seeds.cpp), then each goes through LLVMFuzzerTestOneInput once, as the fuzzer starts with them.
#include "seeds.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    av_log_set_level(AV_LOG_QUIET);
    QGuiApplication app(argc, argv);
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    QTemporaryDir dir;
    QString error;
    if (!MakeFuzzSeeds(dir.path(), &error)) {
        std::fprintf(stderr, "seeds: %s\n", qPrintable(error));
        return 1;
    }
    const QDir seeds(dir.filePath(QStringLiteral(FUZZ_TARGET_NAME)));
    int count = 0;
    for (const QString& name : seeds.entryList(QDir::Files)) {
        QFile f(seeds.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) return 1;
        const QByteArray bytes = f.readAll();
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
        ++count;
    }
    std::printf("%s: %d seeds replayed\n", FUZZ_TARGET_NAME, count);
    return count > 0 ? 0 : 1;
}
