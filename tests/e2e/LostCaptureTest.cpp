// A capture that is lost, wholly or in part, shows one warning balloon at the tray icon, counted at
// the shell's door; a capture that works shows none.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "E2eFixture.h"
#include "tests/support/WinTestMain.h"

namespace {

class LostCapture : public E2e {
protected:
    void SetUp() override {
        E2e::SetUp();
        m_relay = std::make_unique<TrayRelay>();
        ASSERT_TRUE(m_relay->inFront());
    }
    void TearDown() override {
        m_relay.reset();
        E2e::TearDown();
    }
    void start(const std::string& config) {
        writeUserConfig(config);
        m_kelvora = std::make_unique<KelvoraProcess>(m_scratch);
        ASSERT_TRUE(m_kelvora->waitReady());
    }
    // The balloons asked for once a second has passed without a new one.
    std::vector<std::string> settledBalloons(size_t atLeast) const {
        waitFor([&] { return m_relay->balloons().size() >= atLeast; }, 5000);
        size_t count = m_relay->balloons().size();
        waitFor([&] { return m_relay->balloons().size() != count; }, 1000);
        return m_relay->balloons();
    }
    static bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    std::unique_ptr<TrayRelay> m_relay;
    std::unique_ptr<KelvoraProcess> m_kelvora;
};

// The line under the path that says why the save failed: the system's own sentence for the error.
std::string reasonLine(DWORD error) {
    char message[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                        message, sizeof message, nullptr);
    std::string text(message, length);
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text.empty() ? "" : "Windows meldet: " + text;
}

TEST_F(LostCapture, AFailedSaveNamesThePathWhyAndTheClipboardThatHoldsTheCapture) {
    const std::string folder = m_scratch + "\\gone\\";  // removed, as a stick pulled out
    const std::string why = reasonLine(ERROR_PATH_NOT_FOUND);
    ASSERT_FALSE(why.empty());
    const struct Case {
        const char* what;
        bool copy;
        std::string notice;
    } cases[] = {
        {"copy on", true,
         "Speichern fehlgeschlagen: " + folder + "001.png\n" + why + "\nDie Aufnahme liegt in der Zwischenablage."},
        {"copy off", false, "Speichern fehlgeschlagen: " + folder + "001.png\n" + why},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_kelvora.reset();
        ASSERT_NO_FATAL_FAILURE(
            start("SaveToFile=1\r\nSavePath=" + folder + "\r\nCopyToClipboard=" + (c.copy ? "1" : "0") + "\r\n"));
        const size_t before = m_relay->balloons().size();
        ClipboardWatch clip;
        const DWORD sequence = clip.sequence();
        pressKeys({VK_SNAPSHOT});
        std::vector<std::string> balloons = settledBalloons(before + 1);
        balloons.erase(balloons.begin(), balloons.begin() + before);
        EXPECT_EQ(balloons, std::vector<std::string>{c.notice});
        EXPECT_EQ(clip.sequence() != sequence, c.copy);
        EXPECT_FALSE(exists(folder));
    }
}

// Where notifications are swallowed (Focus Assist, the app's notification switch) the balloon is
// never seen: the icon's tip keeps the news until a capture works again.
TEST_F(LostCapture, TheTipNamesTheLastLostCaptureUntilACaptureWorks) {
    const std::string lead = "Kelvora \x96 Letzte Aufnahme verloren: Speichern fehlgeschlagen: ";
    const struct Case {
        const char* what;
        std::string folder;
    } cases[] = {
        {"a short path", m_scratch + "\\gone\\"},
        {"a path beyond the tip", m_scratch + "\\gone" + std::string(100, 'x') + "\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_kelvora.reset();
        ASSERT_NO_FATAL_FAILURE(start("SaveToFile=1\r\nSavePath=" + c.folder + "\r\nCopyToClipboard=1\r\n"));
        ASSERT_TRUE(waitFor([&] { return !m_relay->tips().empty(); }));
        EXPECT_EQ(m_relay->tips().back(), "Kelvora");
        pressKeys({VK_SNAPSHOT});
        const std::string lost = (lead + c.folder + "001.png").substr(0, 127);
        EXPECT_TRUE(waitFor([&] { return m_relay->tips().back() == lost; })) << m_relay->tips().back();
        // The folder is back: the next capture is saved, and the tip is plain again.
        ASSERT_TRUE(CreateDirectoryA(c.folder.c_str(), nullptr));
        pressKeys({VK_SNAPSHOT});
        EXPECT_TRUE(waitFor([&] { return exists(c.folder + "001.png"); }));
        EXPECT_TRUE(waitFor([&] { return m_relay->tips().back() == "Kelvora"; })) << m_relay->tips().back();
        EXPECT_EQ(m_kelvora->close(), 0);
        removeFolder(c.folder);
    }
}

TEST_F(LostCapture, AFailedCopyNamesTheSavedFile) {
    const std::string folder = m_scratch + "\\";
    ASSERT_NO_FATAL_FAILURE(start("SaveToFile=1\r\nSavePath=" + folder + "\r\nCopyToClipboard=1\r\nFileType=3\r\n"));
    ClipboardHolder holder;  // for longer than the program waits for it
    ASSERT_TRUE(holder.holding());
    pressKeys({VK_SNAPSHOT});
    const std::vector<std::string> balloons = settledBalloons(1);
    holder.release();
    EXPECT_EQ(balloons, std::vector<std::string>{
                            "Kopieren in die Zwischenablage fehlgeschlagen.\nGespeichert: " + folder + "001.bmp"});
    EXPECT_TRUE(exists(folder + "001.bmp"));
}

// The 1 MiB disk that CTest mounts (tools/small-disk), as drive Z: shows it; "" without one.
std::string smallDisk() {
    char unixPath[MAX_PATH] = {};
    if (!GetEnvironmentVariableA("KELVORA_SMALL_DISK", unixPath, sizeof unixPath)) return "";
    std::string path = std::string("Z:") + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    ULARGE_INTEGER total{};
    if (!GetDiskFreeSpaceExA(path.c_str(), nullptr, &total, nullptr) || total.QuadPart > 2u * 1024 * 1024) return "";
    return path + "\\";
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do
        if (data.cFileName[0] != '.') names.push_back(data.cFileName);
    while (FindNextFileA(find, &data));
    FindClose(find);
    return names;
}

// A whole-screen BMP (1280 x 1024, 3.9 MB) on a disk of 1 MiB: the save fails part-way, and nothing
// is left under a capture's name or a temporary one; the balloon says so, and that the disk is full. The next capture,
// into a roomy folder, is saved whole.
TEST_F(LostCapture, AFullDiskLeavesNoFileAndTheNextCaptureIsSaved) {
    const std::string full = smallDisk();
    if (full.empty()) GTEST_SKIP() << "no small disk: run through CTest, which mounts one (tools/small-disk)";
    ASSERT_NO_FATAL_FAILURE(start("SaveToFile=1\r\nSavePath=" + full + "\r\nCopyToClipboard=1\r\nFileType=3\r\n"));
    pressKeys({VK_SNAPSHOT});
    EXPECT_EQ(settledBalloons(1),
              std::vector<std::string>{"Speichern fehlgeschlagen: " + full + "001.bmp\n" + reasonLine(ERROR_DISK_FULL) +
                                       "\nDie Aufnahme liegt in der Zwischenablage."});
    EXPECT_EQ(namesIn(full), std::vector<std::string>{});
    ULARGE_INTEGER available{}, total{};
    ASSERT_TRUE(GetDiskFreeSpaceExA(full.c_str(), &available, &total, nullptr));
    EXPECT_GT(available.QuadPart, total.QuadPart * 9 / 10) << "the disk is left as full as it was";

    m_kelvora.reset();
    const std::string roomy = m_scratch + "\\";
    ASSERT_NO_FATAL_FAILURE(start("SaveToFile=1\r\nSavePath=" + roomy + "\r\nCopyToClipboard=1\r\nFileType=3\r\n"));
    pressKeys({VK_SNAPSHOT});
    ASSERT_TRUE(waitFor([&] { return namesIn(roomy) == std::vector<std::string>{"001.bmp"}; }))
        << namesIn(roomy).size();
    EXPECT_EQ(settledBalloons(2).size(), 1u) << "the roomy save shows no balloon";
    const std::string bmp = readFile(roomy + "001.bmp");
    const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(bmp.size(), 54u + size_t((w * 3 + 3) / 4 * 4) * h);
    EXPECT_EQ(*reinterpret_cast<const LONG*>(bmp.data() + 18), w);
    EXPECT_EQ(*reinterpret_cast<const LONG*>(bmp.data() + 22), h);
}

TEST_F(LostCapture, ACaptureThatWorksShowsNothing) {
    ASSERT_NO_FATAL_FAILURE(start("SaveToFile=1\r\nSavePath=" + m_scratch + "\\\r\nCopyToClipboard=1\r\n"));
    ClipboardWatch clip;
    const DWORD oneCopy = clip.deltaOfOneCopy();
    const DWORD before = clip.sequence();
    pressKeys({VK_SNAPSHOT});
    EXPECT_EQ(clip.settledDelta(before), oneCopy);
    EXPECT_TRUE(waitFor([&] { return exists(m_scratch + "\\001.png"); }));
    EXPECT_FALSE(waitFor([&] { return !m_relay->balloons().empty(); }, 1500)) << m_relay->balloons()[0];
    EXPECT_EQ(m_kelvora->close(), 0);
}

}  // namespace
