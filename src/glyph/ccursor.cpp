/*
 * Backs CCursor with the application's override-cursor stack. The first shape an object applies is
 * pushed, later ones replace the top, and the arrow or the destructor pops it again. Process-wide
 * storage holds the registered resource shapes and the last loaded shape, and Shared hands out one
 * instance that is never freed.
 */
#include "ccursor.h"

#include <QGuiApplication>

#include <map>

namespace {
// Held on the heap and never destroyed: a QCursor must not be destroyed after the application object,
// which frees the standard shapes' data.
std::map<int, QCursor>& resources()
{
    static auto* shapes = new std::map<int, QCursor>;
    return *shapes;
}
std::optional<QCursor>& lastLoadedShape()
{
    static auto* shape = new std::optional<QCursor>;
    return *shape;
}

// Maps the system pointer ids that SetStandard accepts to Qt's shapes; any other id gives no
// shape.
std::optional<Qt::CursorShape> standardShape(int systemId)
{
    switch (systemId) {
    case 32512:
        return Qt::ArrowCursor;
    case 32513:
        return Qt::IBeamCursor;
    case 32514:
        return Qt::WaitCursor;
    case 32515:
        return Qt::CrossCursor;
    case 32516:
        return Qt::UpArrowCursor;
    case 32642:
        return Qt::SizeFDiagCursor;
    case 32643:
        return Qt::SizeBDiagCursor;
    case 32644:
        return Qt::SizeHorCursor;
    case 32645:
        return Qt::SizeVerCursor;
    case 32646:
        return Qt::SizeAllCursor;
    case 32648:
        return Qt::ForbiddenCursor;
    case 32649:
        return Qt::PointingHandCursor;
    case 32650:
        return Qt::BusyCursor;
    case 32651:
        return Qt::WhatsThisCursor;
    default:
        return std::nullopt;
    }
}
} // namespace

CCursor::~CCursor()
{
    // Without an application object there is no override stack left to pop.
    if (m_holds && QGuiApplication::instance()) QGuiApplication::restoreOverrideCursor();
}

bool CCursor::SetStandard(int systemId)
{
    const auto shape = standardShape(systemId);
    if (!shape) return false;
    // Recorded before the arrow check, so LastLoaded reports the arrow as well, although the arrow
    // is never applied.
    lastLoadedShape() = QCursor(*shape);
    if (*shape == Qt::ArrowCursor) {
        // After this, m_holds is false, so the next non-arrow shape is pushed afresh rather than
        // changed.
        if (m_holds) {
            QGuiApplication::restoreOverrideCursor();
            m_holds = false;
        }
        return true;
    }
    Apply(*lastLoadedShape());
    return true;
}

bool CCursor::SetFromResource(int resourceId)
{
    const auto it = resources().find(resourceId);
    if (it == resources().end()) return false;
    lastLoadedShape() = it->second;
    Apply(it->second);
    return true;
}

void CCursor::Apply(const QCursor& shape)
{
    // Each object pushes only once, so it owns exactly one stack entry, and a single
    // restoreOverrideCursor removes it.
    if (!m_holds) {
        QGuiApplication::setOverrideCursor(shape);
        m_holds = true;
    } else {
        QGuiApplication::changeOverrideCursor(shape);
    }
}

void CCursor::RegisterResource(int resourceId, const QCursor& shape)
{
    // Registering an id again replaces the shape stored under it.
    resources()[resourceId] = shape;
}

void CCursor::UnregisterResource(int resourceId)
{
    resources().erase(resourceId);
}

std::optional<QCursor> CCursor::LastLoaded()
{
    return lastLoadedShape();
}

CCursor* CCursor::Shared()
{
    // Never deleted: it must outlive every window that may still use it at exit.
    static CCursor* shared = [] {
        auto* cursor = new CCursor;
        // The reference taken here is never given back.
        cursor->AddRef();
        return cursor;
    }();
    return shared;
}
