// Any bytes as a configuration file: the reader must neither crash nor throw, and whatever
// record it makes must come back unchanged through the writer and the reader.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "settings/ConfigFile.h"
#include "settings/Settings.h"

namespace {

std::string written(const Settings& s) {
    std::ostringstream out;
    writeConfig(out, s);
    return out.str();
}

Settings read(const std::string& bytes) {
    Settings s;
    std::istringstream in(bytes);
    readConfig(in, s);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Settings once = read(std::string(reinterpret_cast<const char*>(data), size));
    const std::string text = written(once);
    size_t lines = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
    // The sixteen options, the last region when the input held a good one, the magnifier when it
    // was switched off, the pointer and the saved notice when they were switched on, and the
    // language once chosen.
    const size_t expected = 16 + (once.m_lastRegion ? 1 : 0) + (once.m_regionMagnifier ? 0 : 1) +
                            (once.m_captureCursor ? 1 : 0) + (once.m_notifySaved ? 1 : 0) +
                            (once.m_language != LanguageChoice::Automatic ? 1 : 0);
    if (lines != expected || text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) std::abort();
    if (written(read(text)) != text) std::abort();
    return 0;
}
