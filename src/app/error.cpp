/*
 * Raise adds one to Error::count, then throws a copy.
 */
#include "error.h"

void Raise(const Error& error)
{
    ++Error::count;
    throw error;
}
