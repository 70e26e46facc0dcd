#pragma once

#include <QString>

// Small valid inputs for every fuzz target, made with the writers the tests use: a folder per target
// (named as the target) under `dir`. Each seed is read back by its reader before it is kept; false with
// `error` when a writer or a reader fails.
bool MakeFuzzSeeds(const QString& dir, QString* error);
