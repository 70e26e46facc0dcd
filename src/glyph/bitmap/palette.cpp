/*
 * Builds the colour list of each palette kind when asked and stores it, with the kind, in a
 * Palette.
 */
#include "palette.h"

namespace {
QList<QRgb> colorCube()
{
    QList<QRgb> e;
    e.reserve(256);
    for (int i = 0; i < 256; ++i)
        e.append(qRgb(32 * (i % 8), 32 * ((i / 8) % 8), 64 * (i / 64)));
    return e;
}

QList<QRgb> greyRamp()
{
    QList<QRgb> e;
    e.reserve(64);
    for (int i = 0; i < 64; ++i)
        e.append(qRgb(255 - 4 * i, 255 - 4 * i, 255 - 4 * i));
    return e;
}

QList<QRgb> halftone()
{
    QList<QRgb> e;
    e.reserve(256);
    for (int b = 0; b < 6; ++b)
        for (int g = 0; g < 6; ++g)
            for (int r = 0; r < 6; ++r)
                e.append(qRgb(51 * r, 51 * g, 51 * b));
    // 40 greys spread evenly between black and white; none falls on one of the cube's six greys.
    for (int i = 1; i <= 40; ++i) {
        // Integer division: i = 1 gives 6 and i = 40 gives 248, making 216 + 40 = 256 entries.
        const int v = i * 255 / 41;
        e.append(qRgb(v, v, v));
    }
    return e;
}
} // namespace

Palette::Palette(int kind)
{
    switch (kind) {
    case System:
    case ColorCube:
        // Both kinds get the same entries and differ only in the kind recorded.
        m_entries = colorCube();
        break;
    case GreyRamp:
        m_entries = greyRamp();
        break;
    case Halftone:
        m_entries = halftone();
        break;
    default:
        // An unknown kind leaves the entries empty and the kind 0.
        return;
    }
    m_kind = kind;
}

Palette Palette::fromEntries(const QList<QRgb>& entries)
{
    Palette p;
    // The kind stays 0: the entries belong to no named kind.
    p.m_entries = entries;
    return p;
}
