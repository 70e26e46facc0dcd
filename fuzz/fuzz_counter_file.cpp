// Arbitrary bytes as a counter file: NextCounterName must give a name, never crash, and change a file
// only when it was a whole, valid counter file. The same bytes also go through FileDeSerializer as a
// sequence of reads chosen by the bytes themselves.
#include "counter_names.h"
#include "error.h"
#include "file_deserializer.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

static void writeFile(const QString& path, const uint8_t* data, size_t size)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(reinterpret_cast<const char*>(data), qint64(size));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir home;
    static const bool once = [] {
        qputenv("CINEFOLD_HOME", QFile::encodeName(home.path()));
        return true;
    }();
    (void)once;
    const QString path = home.filePath(QStringLiteral("image.dat"));

    writeFile(path, data, size);
    bool fromCounter = false;
    const QString name = NextCounterName(QStringLiteral("image.dat"), "I%05d", &fromCounter);
    if (name.isEmpty()) std::abort();
    if (!fromCounter) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) ||
            f.readAll() != QByteArray(reinterpret_cast<const char*>(data), qint64(size)))
            std::abort(); // an unusable counter file must be left as it was
    }

    writeFile(path, data, size);
    try {
        FileDeSerializer in(path);
        for (size_t i = 0; i < size && i < 64; ++i) {
            switch (data[i] % 4) {
            case 0:
                in.GetLong();
                break;
            case 1:
                in.GetDouble();
                break;
            case 2:
                in.GetString();
                break;
            default:
                in.GetBool();
                break;
            }
        }
    } catch (const Error&) {
        Error::handled();
    }
    return 0;
}
