// The DLLs that the shipped files name in their import tables, read from the files themselves.
// Windows' loader looks for an imported DLL in the program's folder first unless it is one of the
// KnownDLLs, and those differ between Windows versions: so the program and FreeImage may name only
// the DLLs below, and a new import has to be weighed before it joins them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/e2e/KelvoraProcess.h"

namespace {

// A PE file's bytes, read through its section table.
class PeFile {
public:
    explicit PeFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        m_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (m_bytes.size() < 0x40 || u16(0) != 0x5A4D) throw std::runtime_error(path + ": no MZ header");
        const std::uint32_t pe = u32(0x3C);
        if (u32(pe) != 0x4550) throw std::runtime_error(path + ": no PE header");
        m_sections = u16(pe + 6);
        m_optional = pe + 24;
        m_sectionTable = m_optional + u16(pe + 20);
        const bool plus = u16(m_optional) == 0x20B;  // PE32+: a 64-bit image base, longer fields
        m_imageBase = plus ? u32(m_optional + 24) : u32(m_optional + 28);
        m_directoryCount = u32(m_optional + (plus ? 108 : 92));
        m_directories = m_optional + (plus ? 112 : 96);
    }

    // The names of the DLLs loaded with the process (the import directory) and of those loaded
    // at their first call (the delay-load directory): the loader looks for both the same way.
    std::vector<std::string> importedDlls() const {
        std::vector<std::string> names;
        for (std::uint32_t at = directory(1); at && u32(offset(at) + 12); at += 20)
            names.push_back(text(u32(offset(at) + 12)));
        for (std::uint32_t at = directory(13); at && u32(offset(at) + 4); at += 32) {
            // Old delay-load descriptors hold addresses instead of RVAs (attribute bit 0 clear).
            const std::uint32_t name = u32(offset(at) + 4);
            names.push_back(text(u32(offset(at)) & 1 ? name : name - m_imageBase));
        }
        return names;
    }

private:
    std::uint32_t directory(std::uint32_t index) const {
        return index < m_directoryCount ? u32(m_directories + index * 8) : 0;
    }
    // The file offset of an RVA.
    std::uint32_t offset(std::uint32_t rva) const {
        for (std::uint32_t i = 0; i < m_sections; ++i) {
            const std::uint32_t section = m_sectionTable + i * 40;
            const std::uint32_t start = u32(section + 12), size = std::max(u32(section + 8), u32(section + 16));
            if (rva - start < size) return rva - start + u32(section + 20);
        }
        throw std::runtime_error("an RVA outside every section");
    }
    std::string text(std::uint32_t rva) const {
        const std::uint32_t at = offset(rva);
        std::string name;
        for (std::uint32_t i = at; byte(i) != 0; ++i) name += char(byte(i));
        return name;
    }
    std::uint8_t byte(std::uint32_t at) const {
        if (at >= m_bytes.size()) throw std::runtime_error("a read past the end of the file");
        return std::uint8_t(m_bytes[at]);
    }
    std::uint32_t u16(std::uint32_t at) const { return byte(at) | byte(at + 1) << 8; }
    std::uint32_t u32(std::uint32_t at) const { return u16(at) | u16(at + 2) << 16; }

    std::vector<char> m_bytes;
    std::uint32_t m_sections = 0, m_optional = 0, m_sectionTable = 0, m_imageBase = 0;
    std::uint32_t m_directoryCount = 0, m_directories = 0;
};

std::string lower(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return name;
}

struct Shipped {
    const char* file;  // in bin\, beside kelvora.exe
    std::set<std::string> allowed;
};

// COMCTL32 is version 6 through the manifest, taken from the side-by-side store.
const Shipped kShipped[] = {
    {"kelvora.exe",
     {"advapi32.dll", "comctl32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll", "shell32.dll",
      "user32.dll", "freeimage.dll"}},
    {"FreeImage.dll", {"ws2_32.dll", "kernel32.dll"}},
};

TEST(Imports, TheShippedFilesNameOnlyTheirFixedListOfDlls) {
    const std::string exe = kelvoraExePath();
    const std::string bin = exe.substr(0, exe.rfind('\\') + 1);
    for (const Shipped& shipped : kShipped) {
        SCOPED_TRACE(shipped.file);
        std::vector<std::string> names;
        for (const std::string& name : PeFile(bin + shipped.file).importedDlls()) names.push_back(lower(name));
        // Both import KERNEL32: the table was found and read.
        EXPECT_NE(std::find(names.begin(), names.end(), "kernel32.dll"), names.end());
        for (const std::string& name : names) EXPECT_EQ(shipped.allowed.count(name), 1u) << name;
    }
}

}  // namespace
