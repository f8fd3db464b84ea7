/*
 * Works out the path for a new capture without creating anything, so another program can still
 * take the name before the save does. The stem comes from the window title or the base name; the
 * counter then climbs from 1 to the first path that is neither listed nor reported taken.
 */
#include "FileNaming.h"

#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "FileSystem.h"
#include "ImageFile.h"
#include "OutputOptions.h"

std::string cleanedTitle(const std::string& title) {
    std::string stem = title.size() > 50 ? title.substr(0, 45) + "(...)" : title;
    if (stem.empty()) stem = "NoTitle";
    // Windows refuses a name with any of these, and the capture would be lost.
    for (char& c : stem) {
        // As a signed char, a byte from 0x80 up would be negative and count as a control byte.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte != 0 && (byte <= 31 || std::strchr("\\/*?:<>|\"", c))) c = '_';
    }
    return stem;
}

std::string numberedPath(const std::string& folder, const std::string& stem, unsigned long n,
                         const std::string& extension) {
    char counter[24];
    std::snprintf(counter, sizeof counter, "%03lu", n);
    return folder + stem + counter + "." + extension;
}

std::string nextCapturePath(const OutputOptions& options, const std::string* windowTitle, const NameProbe& taken) {
    const std::string extension = fileExtension(options.format);
    const std::string& folder = options.folder;
    std::string stem;
    if (options.useTitle) stem = windowTitle ? cleanedTitle(*windowTitle) : std::string("Screen");
    else stem = options.baseName;
    std::unordered_set<std::string> listed;
    if (!taken) {
        // Mostly the first number is free: one probe answers, and the folder is listed only when not.
        const std::string first = numberedPath(folder, stem, 1, extension);
        if (!nameTaken(first)) return first;
        const std::vector<std::string> paths = pathsStartingWith(folder + stem);
        listed.insert(paths.begin(), paths.end());
    }
    for (unsigned long n = 1;; ++n) {
        std::string path = numberedPath(folder, stem, n, extension);
        // A listed name needs no probe. The others still do: on Windows a file listed as
        // "a001.PNG" takes "a001.png" too, though the strings differ.
        if (listed.count(path)) continue;
        if (!(taken ? taken(path) : nameTaken(path))) return path;
    }
}
