/*
 * Gives Action's virtual destructor its one defaulted, out-of-line definition.
 */
#include "action.h"

Action::~Action() = default;
