#pragma once
#include "../capture/OutputOptions.h"

struct Settings;

// The outputs the settings ask for; a stored file type of no known format saves under a name
// without an extension and writes nothing.
OutputOptions outputOptionsOf(const Settings& settings);
