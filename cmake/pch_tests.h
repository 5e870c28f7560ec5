// Precompiled for test executables: the core set plus the JSON library most tests build answers with.
#include "pch_core.h"

#include <nlohmann/json.hpp>
