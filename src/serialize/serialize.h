#pragma once

// The serialization layer in one include.
#include "file_deserializer.h"
#include "file_serializer.h"
#include "prof_serializer.h"
#include "serializer.h"
#include "wnd_serializer.h"
