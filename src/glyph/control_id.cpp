/*
 * Keeps control ids as a dynamic property, so an object without one reads 0. FindControl searches
 * only direct widget children and returns the first match.
 */
#include "control_id.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* kIdProperty = "cinefoldControlId";
}

void SetControlId(QObject* control, int id)
{
    if (control) control->setProperty(kIdProperty, id);
}

int ControlId(const QObject* control)
{
    return control ? control->property(kIdProperty).toInt() : 0;
}

QWidget* FindControl(const QWidget* parent, int id)
{
    if (!parent || id == 0) return nullptr;
    for (QObject* child : parent->children()) {
        if (child->isWidgetType() && ControlId(child) == id) return static_cast<QWidget*>(child);
    }
    return nullptr;
}
