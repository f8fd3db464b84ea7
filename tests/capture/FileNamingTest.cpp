/*
 * Checks how a capture's file path is put together and how its number is chosen. A table of cases
 * passes options, an optional window title and a set of taken names to nextCapturePath, whose
 * probe looks only in that set, so these cases never touch the disk. Further tests pin the order
 * of the probing, compare the variant without a probe against a real folder, and check how
 * numberedPath pads its counter.
 */
#include "capture/FileNaming.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "capture/FileSystem.h"
#include "capture/OutputOptions.h"

namespace {

struct Case {
    const char* what;
    OutputOptions options;
    const std::string* title;  // null: screen or region capture
    // Compared as whole strings, so each entry needs the same folder, stem and extension as the
    // path being probed.
    std::set<std::string> taken;
    std::string expected;
};

OutputOptions with(const char* folder, const char* base, bool useTitle, ImageFormat format = ImageFormat::Png) {
    OutputOptions o;
    o.save = true;
    o.folder = folder;
    o.baseName = base;
    o.useTitle = useTitle;
    o.format = format;
    return o;
}

// Both ends are included: 1 to 9 gives 001 to 009, which leaves 010 as the first free number.
std::set<std::string> range(const std::string& prefix, int from, int to, const std::string& ext) {
    std::set<std::string> names;
    for (int n = from; n <= to; ++n) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%03d", n);
        names.insert(prefix + digits + ext);
    }
    return names;
}

TEST(FileNaming, NextFreeNumberedPath) {
    const std::string editor = "C:\\temp\\a.txt - Editor";
    const std::string fifty(50, 'a');
    // 45 + 6 = 51 characters, one over the limit. The expected stem keeps the first 45 and adds
    // the five of "(...)", which makes 50 again.
    const std::string fiftyOne = std::string(45, 'b') + "cdefgh";
    const std::string empty;
    const std::string forbidden = "a\\b/c*d?e:f<g>h|i\"j";
    const std::string quoted = "Results for \"x\"";
    // The literal is split because a hex escape takes in every hex digit after it: "\x01c" would
    // be one character, not byte 1 followed by c.
    const std::string controls =
        "a\tb\x01"
        "c\x1F"
        "d\re\n";
    // Bytes from 0x80 up are negative where char is signed, so a plain "less than 32" test in the
    // cleaning would wrongly replace them.
    const std::string kept = "\x20!#$%&'()+,-.;=@[]^_`{}~\x7F\x80\xE4\xFF";
    const Case cases[] = {
        {"defaults", with("", "", false), nullptr, {}, "001.png"},
        {"defaults, one taken", with("", "", false), nullptr, {"001.png"}, "002.png"},
        {"gap", with("", "x", false), nullptr, {"x001.png", "x003.png"}, "x002.png"},
        {"nine taken", with("C:\\Shots\\", "", true), nullptr, range("C:\\Shots\\Screen", 1, 9, ".png"),
         "C:\\Shots\\Screen010.png"},
        {"past 999", with("", "", true), nullptr, range("Screen", 1, 999, ".png"), "Screen1000.png"},
        {"jpeg base name",
         with("C:\\Shots\\", "shot", false, ImageFormat::Jpeg),
         nullptr,
         {},
         "C:\\Shots\\shot001.jpg"},
        {"bmp", with("", "b", false, ImageFormat::Bmp), nullptr, {}, "b001.bmp"},
        {"title cleaned", with("", "", true), &editor, {}, "C__temp_a.txt - Editor001.png"},
        {"title of 50 stays", with("", "", true), &fifty, {}, fifty + "001.png"},
        {"title of 51 shortened", with("", "", true), &fiftyOne, {}, std::string(45, 'b') + "(...)001.png"},
        {"forbidden characters", with("", "", true), &forbidden, {}, "a_b_c_d_e_f_g_h_i_j001.png"},
        {"double quotes", with("", "", true), &quoted, {}, "Results for _x_001.png"},
        {"control bytes 1 to 31", with("", "", true), &controls, {}, "a_b_c_d_e_001.png"},
        {"every other byte kept", with("", "", true), &kept, {}, kept + "001.png"},
        {"empty title", with("", "", true), &empty, {}, "NoTitle001.png"},
        {"title ignored without the option", with("", "base", false), &editor, {}, "base001.png"},
        {"folder without backslash", with("C:\\Shots", "", true), nullptr, {}, "C:\\ShotsScreen001.png"},
        {"no format", with("", "", false, ImageFormat::None), nullptr, {}, "001."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto probe = [&](const std::string& p) { return c.taken.count(p) > 0; };
        EXPECT_EQ(nextCapturePath(c.options, c.title, probe), c.expected);
    }
}

TEST(FileNaming, EveryCaptureProbesFromOne) {
    std::vector<std::string> probed;
    // The call is recorded before the size is compared, so the first two probes answer taken and
    // the third, with size 3, answers free.
    const auto probe = [&](const std::string& p) {
        probed.push_back(p);
        return probed.size() < 3;
    };
    EXPECT_EQ(nextCapturePath(with("", "", false), nullptr, probe), "003.png");
    EXPECT_EQ(probed, (std::vector<std::string>{"001.png", "002.png", "003.png"}));
}

// Real files: one listing of the folder finds what probing every number from one would find.
TEST(FileNaming, ListingGivesTheLowestFreeNumberOfRealFiles) {
    namespace fs = std::filesystem;
    // The slash at the end is needed, as folder and name are joined without a separator.
    const std::string folder = "kv_naming/";
    fs::remove_all(folder);
    const OutputOptions options = with(folder.c_str(), "x", false);
    EXPECT_EQ(nextCapturePath(options, nullptr), folder + "x001.png");  // no folder yet
    fs::create_directory(folder);
    // Only five of these block a number below 006. The last four differ from x006.png in digits,
    // extension, suffix or prefix and must not count as it.
    for (const char* name : {"x001.png", "x002.png", "x003.png", "x004.png", "x005.png", "x007.png", "x0006.png",
                             "x006.jpg", "x006.png.bak", "y006.png"})
        std::ofstream(folder + name) << "taken";
    EXPECT_EQ(nextCapturePath(options, nullptr), folder + "x006.png");
    fs::create_directory(folder + "x006.png");  // a folder takes the name as well
    // 006 is now a folder and 007 was a file from the start, so the search has to pass both.
    EXPECT_EQ(nextCapturePath(options, nullptr), folder + "x008.png");
    EXPECT_EQ(nextCapturePath(options, nullptr, nameTaken), folder + "x008.png");
    fs::remove_all(folder);
}

TEST(FileNaming, CounterWidth) {
    EXPECT_EQ(numberedPath("", "", 1, "png"), "001.png");
    EXPECT_EQ(numberedPath("d\\", "s", 12, "jpg"), "d\\s012.jpg");
    EXPECT_EQ(numberedPath("", "", 1000, "png"), "1000.png");
    // The largest 32-bit unsigned value; formatted as signed it would come out as -1.
    EXPECT_EQ(numberedPath("", "", 4294967295ul, "bmp"), "4294967295.bmp");
}

}  // namespace
