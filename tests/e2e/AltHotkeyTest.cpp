// Hotkeys with Alt, pressed while another program with a menu bar is in front (Wine's notepad), as
// X delivers real keys: the capture comes, and that program is not left in menu mode, so the next
// key goes where the user types.
#include <windows.h>

#include <memory>
#include <string>

#include "Dib.h"
#include "E2eFixture.h"

namespace {

bool inMenuMode(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) && (info.flags & GUI_INMENUMODE);
}

std::string editText(HWND edit) {
    char text[256] = {};
    SendMessageTimeoutA(edit, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 2000, nullptr);
    return text;
}

bool keysUp() {
    const auto up = [](int vk) { return (GetAsyncKeyState(vk) & 0x8000) == 0; };
    return up(VK_MENU) && up(VK_SNAPSHOT);
}

class AltHotkeys : public RunningKelvora {
protected:
    void SetUp() override {
        RunningKelvora::SetUp();
        ASSERT_NO_FATAL_FAILURE(startKelvoraAndMeasureOneCopy());
        char system[MAX_PATH] = {};
        GetSystemDirectoryA(system, MAX_PATH);
        m_notepad = std::make_unique<KelvoraProcess>(m_scratch, std::string(system) + "\\notepad.exe");
        ASSERT_TRUE(m_notepad->started());
        ASSERT_TRUE(waitFor([&] { return (m_window = m_notepad->visibleWindow("Notepad")) != nullptr; }, 10000));
        m_edit = FindWindowExA(m_window, nullptr, "Edit", nullptr);
        ASSERT_NE(m_edit, nullptr);
        ASSERT_TRUE(waitFor([&] { return GetForegroundWindow() == m_window && focusOf(m_window) == m_edit; }));
    }
    void TearDown() override {
        if (m_notepad) TerminateProcess(m_notepad->handle(), 0);
        m_notepad.reset();
        RunningKelvora::TearDown();
    }
    // A letter typed through X after the keys: it reaches notepad's text, not its menu.
    bool letterReachesTheText(const std::string& letter) {
        const std::string before = editText(m_edit);
        return xdotool("key " + letter) && waitFor([&] { return editText(m_edit) == before + letter; }, 2000);
    }

    std::unique_ptr<KelvoraProcess> m_notepad;
    HWND m_window = nullptr;
    HWND m_edit = nullptr;
};

TEST_F(AltHotkeys, LeaveTheMenuBarOfTheProgramInFrontAlone) {
    // Tapped briefly, as people do; the Alt let go first as a quick hand does.
    const struct {
        const char* what;
        const char* keys;
        const char* letter;
    } cases[] = {
        {"Alt let go first", "keydown alt sleep 0.02 keydown Print sleep 0.02 keyup alt sleep 0.02 keyup Print", "a"},
        {"Print let go first", "keydown alt sleep 0.02 keydown Print sleep 0.02 keyup Print sleep 0.02 keyup alt", "b"},
        {"the xdotool chord", "key alt+Print", "c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DWORD before = m_clip.sequence();
        ASSERT_TRUE(xdotool(c.keys));
        EXPECT_EQ(m_clip.settledDelta(before), m_oneCopy);
        const std::vector<unsigned char> dib = m_clip.dib();
        RECT r{};
        GetWindowRect(m_window, &r);
        ASSERT_GE(dib.size(), 40u);
        EXPECT_EQ(dibWidth(dib), r.right - r.left) << "notepad, the window in front, is captured";
        EXPECT_EQ(dibHeight(dib), r.bottom - r.top);
        ASSERT_TRUE(waitFor(keysUp));
        EXPECT_FALSE(waitFor([&] { return inMenuMode(m_window); }, 500));
        EXPECT_TRUE(letterReachesTheText(c.letter)) << editText(m_edit);
        // Out of menu mode by any means, so that each case starts as the first.
        if (inMenuMode(m_window)) xdotool("key Escape sleep 0.05 key Escape");
        waitFor([&] { return !inMenuMode(m_window); }, 1000);
    }
    // The control: a lone Alt tap does put notepad into menu mode, and that is seen here.
    ASSERT_TRUE(xdotool("keydown alt sleep 0.02 keyup alt"));
    EXPECT_TRUE(waitFor([&] { return inMenuMode(m_window); }, 2000));
    xdotool("key Escape");
}

}  // namespace
