#pragma once

#include "cresource_obj.h"

#include <QCursor>

#include <optional>

// Sets the mouse pointer's shape for the whole application and puts the previous shape back when it
// goes away. The first shape it sets is pushed over whatever was showing; later ones replace it. The
// standard arrow is every glyph's own shape, so setting it simply gives the windows their own shapes
// back. One shared instance serves the program (the pool's drag cursors).
class CCursor : public CResourceObj
{
public:
    // System pointer ids of SetStandard.
    static constexpr int kArrow = 32512;
    static constexpr int kIBeam = 32513;
    static constexpr int kWait = 32514;
    static constexpr int kCross = 32515;
    static constexpr int kNo = 32648;
    static constexpr int kHand = 32649;

    CCursor() = default;
    ~CCursor() override;

    // A standard pointer by its system id; false (and the shape unchanged) for an unknown id.
    bool SetStandard(int systemId);
    // A shape of the application's own (see RegisterResource); false when none has that id.
    bool SetFromResource(int resourceId);

    // Makes a pointer shape of the program (drawn for the skin) known under its resource id.
    static void RegisterResource(int resourceId, const QCursor& shape);
    static void UnregisterResource(int resourceId);
    // The last shape any CCursor loaded, if any.
    static std::optional<QCursor> LastLoaded();
    // The program's one cursor object; it lives as long as the program.
    static CCursor* Shared();

    // Whether this object has pushed a shape that it will take back.
    bool HoldsShape() const { return m_holds; }

private:
    void Apply(const QCursor& shape);

    bool m_holds = false;
};
