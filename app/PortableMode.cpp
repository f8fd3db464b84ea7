#include "PortableMode.h"

#include <string>

#include "../capture/FileSystem.h"
#include "../settings/SettingsFile.h"

bool portableMarkerFound() { return portableMarkerBesideProgram() || fileExists("klv_portable"); }
