// Arbitrary bytes as a profile file: reads never crash, and a value written into any text reads back
// exactly, leaving every other key as it was.
#include "profile_text.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qint64(size));
    ProfileText text(bytes);
    (void)text.value(u"Common", u"Stand by");
    (void)text.value(u"", u"");

    // The first line of the input names a section and key to read back after a write.
    const qsizetype nl = bytes.indexOf('\n');
    const QString line = QString::fromUtf8(bytes.left(nl < 0 ? 0 : nl));
    const QString section = line.section(QLatin1Char('|'), 0, 0);
    const QString key = line.section(QLatin1Char('|'), 1, 1);
    const auto otherBefore = text.value(u"Fuzz other", u"k");
    if (text.setValue(section, key, u"the value ")) {
        const auto back = text.value(section, key);
        if (!back || *back != QStringLiteral("the value ")) std::abort();
        ProfileText reparsed(text.contents());
        if (reparsed.value(section, key) != back) std::abort();
        if (section.compare(QStringLiteral("Fuzz other"), Qt::CaseInsensitive) != 0 &&
            reparsed.value(u"Fuzz other", u"k") != otherBefore)
            std::abort();
    }
    return 0;
}
