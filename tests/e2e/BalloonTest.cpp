// The notice of hotkeys that another program holds: one balloon at the tray icon, read back out of
// the shell's tooltip control.
#include <windows.h>

#include <string>
#include <vector>

#include "E2eFixture.h"
#include "RegionSelectorDriver.h"

namespace {

const char* const kKeyboardKey = "Control Panel\\Keyboard";
const char* const kSnipping = "PrintScreenKeyForSnippingEnabled";
const std::string kLead = "Diese Tastenk\xFCrzel sind belegt und wirken nicht: ";
const std::string kTaken = "Diese Tastenk\xFCrzel wirken jetzt: ";
const std::string kSnippingHint =
    "\nDruck h\xE4lt vermutlich Windows selbst (Einstellungen > Barrierefreiheit > Tastatur: "
    "Bildschirmausschnitt mit der Druck-Taste \xF6"
    "ffnen).";

// The system's "open screen snipping with Print" switch; -1 removes it.
void setSnipping(int value) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kKeyboardKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    const DWORD data = static_cast<DWORD>(value);
    if (value < 0) RegDeleteValueA(key, kSnipping);
    else RegSetValueExA(key, kSnipping, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
    RegCloseKey(key);
}

// The switch as the registry holds it: its value, -1 when absent or not a REG_DWORD.
int snipping() {
    DWORD type = 0, value = 0, size = sizeof value;
    if (RegGetValueA(HKEY_CURRENT_USER, kKeyboardKey, kSnipping, RRF_RT_ANY, &type, &value, &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return -1;
    return static_cast<int>(value);
}

// Orange pixels of the shown balloon: its warning icon is the only orange there (the information
// icon is blue, the error icon red).
int warningIconPixels() {
    HWND balloon = shownBalloon();
    RECT r{};
    if (!balloon || !GetWindowRect(balloon, &r)) return 0;
    int orange = 0;
    for (DWORD p : screenPixels(r)) {
        const int red = p >> 16 & 0xFF, green = p >> 8 & 0xFF, blue = p & 0xFF;
        orange += red > 220 && green > 100 && green < 200 && blue < 90;
    }
    return orange;
}

struct Combination {
    UINT modifiers;
    UINT key;
};

class Balloon : public E2e {
protected:
    void TearDown() override {
        release();
        setSnipping(-1);
        E2e::TearDown();
    }
    // This test program holds the combinations, as another program would, before Kelvora starts.
    void hold(const std::vector<Combination>& combinations) {
        for (const Combination& c : combinations) {
            ASSERT_TRUE(RegisterHotKey(nullptr, m_nextId, c.modifiers, c.key)) << c.modifiers << "+" << c.key;
            ++m_nextId;
        }
    }
    void release() {
        for (; m_nextId > kFirstId; --m_nextId) UnregisterHotKey(nullptr, m_nextId - 1);
    }

    static constexpr int kFirstId = 0x100;
    int m_nextId = kFirstId;
};

TEST_F(Balloon, NamesExactlyTheHotkeysThatAnotherProgramHolds) {
    const Combination print{0, VK_SNAPSHOT}, altPrint{MOD_ALT, VK_SNAPSHOT}, ctrlPrint{MOD_CONTROL, VK_SNAPSHOT};
    struct Case {
        const char* what;
        std::vector<Combination> held;
        int snipping;
        std::string config;
        std::string notice;  // empty: no balloon
    };
    const Case cases[] = {
        {"nothing held", {}, 1, "", ""},
        {"Print and Ctrl+Print held", {print, ctrlPrint}, -1, "", kLead + "Druck, Strg+Druck"},
        {"snipping on, Print held", {print}, 1, "", kLead + "Druck" + kSnippingHint},
        {"snipping off, Print held", {print}, 0, "", kLead + "Druck"},
        {"snipping on, Alt+Print held", {altPrint}, 1, "", kLead + "Alt+Druck"},
        {"Print held but bound to nothing", {print}, -1, "PrintAction=0\r\n", ""},
        {"user hotkeys held",
         {{MOD_CONTROL | MOD_SHIFT, 'S'}, {MOD_ALT, VK_F1}},
         -1,
         "CaptureScreenHotkey=011083\r\nSelectAreaHotkey=1000112\r\n",
         kLead + "Strg+Umschalt+S, Alt+F1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setSnipping(c.snipping);
        ASSERT_NO_FATAL_FAILURE(hold(c.held));
        removeFolder(userConfigFolder());
        if (!c.config.empty()) writeUserConfig(c.config);
        {
            KelvoraProcess kelvora(m_scratch);
            ASSERT_TRUE(kelvora.waitReady());
            if (c.notice.empty()) {
                // The shell shows a balloon about two seconds after it is asked to.
                EXPECT_FALSE(waitFor([] { return !shownBalloonText().empty(); }, 3500)) << shownBalloonText();
            } else {
                EXPECT_TRUE(waitFor([&] { return shownBalloonText() == c.notice; }, 8000)) << shownBalloonText();
                EXPECT_TRUE(waitFor([] { return warningIconPixels() >= 40; })) << warningIconPixels();
            }
            EXPECT_EQ(kelvora.visibleWindow("#32770"), nullptr);  // no message box, with or without a balloon
            EXPECT_EQ(kelvora.close(), 0);
        }
        // The balloon goes with the icon.
        EXPECT_TRUE(waitFor([] { return shownBalloonText().empty(); }));
        release();
    }
}

// Windows lets go of Print a moment after its screen snipping is switched off: the retries after
// the signal take it while they last; once they are over, the next look at the menu does.
TEST_F(Balloon, TheRetriesAfterTheSnippingSwitchTakeAKeyLetGoLaterWhileTheyLast) {
    const struct {
        const char* what;
        DWORD freedAfterMs;
        bool byRetry;
    } rows[] = {
        {"freed 700 ms after the signal", 700, true},
        {"freed 3 s after the signal", 3000, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        setSnipping(1);
        TrayRelay relay;
        ASSERT_TRUE(relay.inFront());
        ASSERT_NO_FATAL_FAILURE(hold({{0, VK_SNAPSHOT}}));
        KelvoraProcess kelvora(m_scratch);
        ASSERT_TRUE(kelvora.waitReady());
        ASSERT_TRUE(waitFor([&] { return relay.balloons().size() == 1; }, 8000));
        setSnipping(0);
        const DWORD signalled = GetTickCount();
        const auto since = [&] { return GetTickCount() - signalled; };
        ASSERT_TRUE(waitFor([&] { return since() >= row.freedAfterMs; }, row.freedAfterMs + 1000));
        release();
        // Within 2.5 s of the signal; after the retries, not within the next 1.5 s.
        const DWORD patience = row.byRetry ? (since() < 2500 ? 2500 - since() : 0) : 1500;
        const bool taken = waitFor([&] { return relay.balloons().size() >= 2; }, patience);
        EXPECT_EQ(taken, row.byRetry);
        EXPECT_EQ(hotkeyHeldElsewhere(0, VK_SNAPSHOT), row.byRetry);
        if (!row.byRetry) {
            EXPECT_TRUE(chooseFromTrayMenu(kelvora, 0));
            EXPECT_TRUE(waitFor([&] { return relay.balloons().size() >= 2; }, 1000));
            EXPECT_TRUE(hotkeyHeldElsewhere(0, VK_SNAPSHOT));
        }
        ASSERT_GE(relay.balloons().size(), 2u);
        EXPECT_EQ(relay.balloons()[1], kTaken + "Druck");
        EXPECT_EQ(relay.balloons().size(), 2u);
        EXPECT_EQ(kelvora.close(), 0);
    }
}

TEST_F(Balloon, AKeyLetGoIsTakenAtTheNextChanceWithoutARestart) {
    const Combination print{0, VK_SNAPSHOT}, ctrlPrint{MOD_CONTROL, VK_SNAPSHOT};
    struct Way {
        const char* what;
        std::vector<Combination> held;
        std::string taken;
        void (*chance)(const KelvoraProcess& kelvora);
    };
    // The system's own signals are sent by the test, as the system would send them.
    const Way ways[] = {
        {"screen snipping switched off",
         {print, ctrlPrint},
         kTaken + "Druck, Strg+Druck",
         [](const KelvoraProcess&) { setSnipping(0); }},
        {"session unlocked",
         {print},
         kTaken + "Druck",
         [](const KelvoraProcess& k) { PostMessageA(k.handler(), WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 1); }},
        {"machine resumed",
         {print},
         kTaken + "Druck",
         [](const KelvoraProcess& k) {
             SendMessageTimeoutA(k.handler(), WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0, SMTO_NORMAL, 5000, nullptr);
         }},
        {"tray menu opened",
         {print},
         kTaken + "Druck",
         [](const KelvoraProcess& k) { EXPECT_TRUE(chooseFromTrayMenu(k, 0)); }},
    };
    bool first = true;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        setSnipping(1);
        TrayRelay relay;
        ASSERT_TRUE(relay.inFront());
        ASSERT_NO_FATAL_FAILURE(hold(way.held));
        KelvoraProcess kelvora(m_scratch);
        ASSERT_TRUE(kelvora.waitReady());
        ASSERT_TRUE(waitFor([&] { return relay.balloons().size() == 1; }, 8000));
        const std::string busy = relay.balloons()[0];
        EXPECT_EQ(busy.rfind(kLead + "Druck", 0), 0u) << busy;
        release();  // the other program lets go
        if (first) {
            // Nothing polls: without a chance to look, the key stays free and nothing is said.
            EXPECT_FALSE(waitFor([&] { return relay.balloons().size() > 1; }, 1500));
            EXPECT_FALSE(hotkeyHeldElsewhere(0, VK_SNAPSHOT));
        }
        way.chance(kelvora);
        EXPECT_TRUE(waitFor([&] { return relay.balloons().size() >= 2; }, 1000));
        EXPECT_EQ(relay.balloons(), (std::vector<std::string>{busy, way.taken}));
        EXPECT_TRUE(hotkeyHeldElsewhere(0, VK_SNAPSHOT));
        if (first) {
            EXPECT_TRUE(waitFor([&] { return shownBalloonText() == way.taken; }, 8000)) << shownBalloonText();
        }
        ClipboardWatch clip;
        const DWORD oneCopy = clip.deltaOfOneCopy();
        const DWORD before = clip.sequence();
        pressKeys({VK_SNAPSHOT});
        EXPECT_EQ(clip.settledDelta(before), oneCopy);
        EXPECT_EQ(kelvora.close(), 0);
        EXPECT_TRUE(relay.inFront());
        first = false;
    }
}

// Where the system's screen snipping holds Print, a click on the balloon offers to take the key
// from it; only "Ja" turns the system's switch off, and the key is then taken as after any change
// of the switch. The system's part is played by the test: it holds Print while the switch is on,
// and lets go once it is told of the change.
TEST_F(Balloon, AClickOnTheBusyBalloonOffersToTakePrintFromWindows) {
    const Combination print{0, VK_SNAPSHOT};
    const std::string question =
        "Darf Kelvora die Druck-Taste \xFC"
        "bernehmen?";
    const std::string setting =
        "\x84"
        "Bildschirmausschnitt mit der Druck-Taste \xF6"
        "ffnen\x93";
    const struct {
        const char* what;
        int answer;
    } answers[] = {{"Ja", IDYES}, {"Nein", IDNO}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.what);
        setSnipping(1);
        TrayRelay relay;
        ASSERT_TRUE(relay.inFront());
        ASSERT_NO_FATAL_FAILURE(hold({print}));
        KelvoraProcess kelvora(m_scratch);
        ASSERT_TRUE(kelvora.waitReady());
        ASSERT_TRUE(waitFor([&] { return relay.balloons().size() == 1; }, 8000));
        EXPECT_EQ(relay.balloons()[0], kLead + "Druck" + kSnippingHint);
        // Nothing is asked, nor changed, without the click.
        EXPECT_FALSE(waitFor([&] { return kelvora.visibleWindow("#32770") != nullptr; }, 1000));
        ASSERT_TRUE(relay.clickBalloon());
        HWND box = nullptr;
        ASSERT_TRUE(waitFor([&] { return (box = kelvora.visibleWindow("#32770", "Kelvora")) != nullptr; }));
        char text[512] = {};
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        EXPECT_NE(std::string(text).find(question), std::string::npos) << text;
        EXPECT_NE(std::string(text).find(setting), std::string::npos) << text;
        PostMessageA(box, WM_COMMAND, a.answer, 0);
        ASSERT_TRUE(waitFor([&] { return !IsWindow(box); }));
        if (a.answer == IDYES) {
            EXPECT_TRUE(waitFor([] { return snipping() == 0; }));
            EXPECT_TRUE(waitFor([&] { return !relay.settingChanges().empty(); })) << "no WM_SETTINGCHANGE";
            release();  // the system, told of the change, lets go of Print
            EXPECT_TRUE(waitFor([&] { return relay.balloons().size() == 2; }, 4000));
            EXPECT_EQ(relay.balloons().back(), kTaken + "Druck");
            EXPECT_TRUE(hotkeyHeldElsewhere(0, VK_SNAPSHOT));
            ClipboardWatch clip;
            const DWORD oneCopy = clip.deltaOfOneCopy();
            const DWORD before = clip.sequence();
            pressKeys({VK_SNAPSHOT});
            EXPECT_EQ(clip.settledDelta(before), oneCopy);
        } else {
            EXPECT_FALSE(waitFor([] { return snipping() != 1; }, 1000));
            EXPECT_EQ(relay.settingChanges(), std::vector<std::string>{});
            EXPECT_EQ(relay.balloons().size(), 1u);
        }
        EXPECT_EQ(kelvora.close(), 0);
        release();
    }
}

// A click on a balloon that does not name the snipping (another program holds Print) asks nothing.
TEST_F(Balloon, AClickOnABalloonWithoutTheSnippingAsksNothing) {
    setSnipping(0);
    TrayRelay relay;
    ASSERT_TRUE(relay.inFront());
    ASSERT_NO_FATAL_FAILURE(hold({{0, VK_SNAPSHOT}}));
    KelvoraProcess kelvora(m_scratch);
    ASSERT_TRUE(kelvora.waitReady());
    ASSERT_TRUE(waitFor([&] { return relay.balloons().size() == 1; }, 8000));
    EXPECT_EQ(relay.balloons()[0], kLead + "Druck");
    ASSERT_TRUE(relay.clickBalloon());
    EXPECT_FALSE(waitFor([&] { return kelvora.visibleWindow("#32770") != nullptr; }, 1500));
    EXPECT_EQ(snipping(), 0);
    EXPECT_EQ(relay.settingChanges(), std::vector<std::string>{});
    EXPECT_EQ(kelvora.close(), 0);
}

}  // namespace
