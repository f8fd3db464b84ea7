#include "PortableMode.h"

#include <string>

#include "../capture/FileSystem.h"
#include "../settings/SettingsFile.h"

bool portableMarkerFound() {
    const std::string marker = portableMarkerPath();
    return (!marker.empty() && fileExists(marker)) || fileExists("klv_portable");
}
