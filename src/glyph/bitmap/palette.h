#pragma once

#include <QList>
#include <QRgb>

// A palette as data: the colours a palette device would be given. On a true-colour screen drawing never
// needs one; the kinds are kept so that code written for palette devices has what it asks for.
class Palette
{
public:
    enum Kind
    {
        System = 1,    // the system palette of a true-colour screen: its 256-entry colour cube
        ColorCube = 2, // 8 reds x 8 greens x 4 blues, red varying fastest
        GreyRamp = 3,  // 64 greys from 255 down to 3
        Halftone = 4,  // 216-entry 6 x 6 x 6 cube followed by 40 further greys
    };

    Palette() = default;
    // A palette of the given kind; any other number gives an empty palette.
    explicit Palette(int kind);
    // A palette holding the given entries (a bitmap file's colour table).
    static Palette fromEntries(const QList<QRgb>& entries);

    bool isNull() const { return m_entries.isEmpty(); }
    int kind() const { return m_kind; }
    int size() const { return int(m_entries.size()); }
    const QList<QRgb>& entries() const { return m_entries; }
    // The version number of the palette structure, as every kind carries.
    static constexpr int kVersion = 0x300;

private:
    int m_kind = 0;
    QList<QRgb> m_entries;
};
