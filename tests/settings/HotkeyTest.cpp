/*
 * Checks how a Hotkey converts to and from the hotkey control's value and the configuration file's
 * text, and which modifier mask it yields. make() fills the fields directly, so expected records
 * do not depend on the conversions under test. Values go in through fromControlValue() or
 * fromText() and must come out again through toControlValue() or toText(). The Windows key
 * survives the text and the mask but not the control value. isExtendedKey() is compared with a
 * written-out list, and locksTypingKey() with sample keys under different modifiers.
 */
#include "settings/Hotkey.h"

#include <gtest/gtest.h>

namespace {

// The parameters follow the order of the text's four flag digits, so make(true, true, false,
// false, 83) corresponds to "110083".
Hotkey make(bool alt, bool ctrl, bool shift, bool win, std::uint32_t key) {
    Hotkey h;
    h.m_alt = alt;
    h.m_ctrl = ctrl;
    h.m_shift = shift;
    h.m_win = win;
    h.m_keyCode = key;
    return h;
}

TEST(Hotkey, EncodingsOfKnownCombinations) {
    struct Case {
        std::uint32_t control;
        Hotkey key;
        std::uint32_t mask;
        const char* text;
    };
    // 0x0653 splits into key 0x53 = 83 and flag byte 0x06, Ctrl 2 plus Alt 4. The mask numbers
    // them differently, Alt 1, Ctrl 2, Shift 4, which gives 3. Passing the flag byte through as
    // the mask would therefore swap Alt and Shift. The text is 1100 followed by decimal 83.
    const Case cases[] = {
        {0x0653, make(true, true, false, false, 83), 3, "110083"},    // Ctrl+Alt+S
        {0x0353, make(false, true, true, false, 83), 6, "011083"},    // Ctrl+Shift+S
        {0x002C, make(false, false, false, false, 44), 0, "000044"},  // a bare key
        {0x0000, make(false, false, false, false, 0), 0, "00000"},    // no hotkey
        {0x0770, make(true, true, true, false, 0x70), 7, "1110112"},
        {0x0E27, make(true, true, false, false, 0x27), 3, "110039"},  // Ctrl+Alt+Right, an extended key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Hotkey h;
        h.fromControlValue(c.control);
        EXPECT_EQ(h, c.key);
        EXPECT_EQ(h.modifiers(), c.mask);
        EXPECT_EQ(h.keyCode(), c.key.m_keyCode);
        EXPECT_EQ(h.toText(), c.text);
        EXPECT_EQ(h.toControlValue(), c.control);
        Hotkey back;
        ASSERT_TRUE(back.fromText(c.text));
        EXPECT_EQ(back, c.key);
    }
}

TEST(Hotkey, TheControlsExtendedFlagIsNeverTheWindowsKey) {
    // As Windows reports Ctrl+Alt+Right typed into the control: stored and registered without Win.
    Hotkey typed;
    // Flag byte 0x0E is 8 + 4 + 2: the extended flag, Alt and Ctrl. In the mask 8 means Win, so
    // copying that bit across would register another combination.
    typed.fromControlValue(0x0E27);
    EXPECT_FALSE(typed.m_win);
    EXPECT_EQ(typed.modifiers(), 3u);
    EXPECT_EQ(typed.toText(), "110039");
    typed.fromControlValue(0x0853);  // the flag on a key that is not extended: still no Win
    EXPECT_EQ(typed, make(false, false, false, false, 0x53));
    // Win+A from the file: the control cannot show Win, and A is no extended key.
    EXPECT_EQ(make(false, false, false, true, 'A').toControlValue(), 0x0041u);
    EXPECT_EQ(make(false, false, false, true, 'A').modifiers(), 8u);
}

TEST(Hotkey, ExtendedKeyTable) {
    // Break (Ctrl+Pause), the navigation keys, Insert, Delete, left and right Win, Apps, numpad /,
    // Num Lock, and VK_BROWSER_BACK to VK_LAUNCH_APP2; not Pause (0x13), not Enter (0x0D).
    const std::uint32_t extended[] = {0x03, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x2D, 0x2E, 0x5B,
                                      0x5C, 0x5D, 0x6F, 0x90, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD,
                                      0xAE, 0xAF, 0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7};
    // Running past 0xFF covers codes whose low byte looks extended: 0x121 ends in 0x21, yet it
    // must neither count as extended nor set 0x0800 in the control value.
    for (std::uint32_t key = 0; key < 0x200; ++key) {
        bool listed = false;
        for (std::uint32_t e : extended) listed = listed || e == key;
        EXPECT_EQ(isExtendedKey(key), listed) << key;
        EXPECT_EQ((make(false, true, false, false, key).toControlValue() & 0x0800) != 0, listed && key <= 0xFF) << key;
    }
}

TEST(Hotkey, ControlValueIgnoresOtherBits) {
    Hotkey h;
    // The flag byte here is 0x16: 0x10 is dropped and 0x06 remains as Ctrl+Alt.
    h.fromControlValue(0xF1653);  // bits above the flag byte
    EXPECT_EQ(h, make(true, true, false, false, 0x53));
    h.fromControlValue(0xF053);  // flag bits 4..7 are unknown
    EXPECT_EQ(h, make(false, false, false, false, 0x53));
}

TEST(Hotkey, KeyCodesAbove255KeepTextButNotControlValue) {
    const Hotkey h = make(false, true, false, false, 300);
    EXPECT_EQ(h.toText(), "0100300");
    // The control has one byte for the key, so 300 is cut to 44 and the result is 0x022C.
    EXPECT_EQ(h.toControlValue(), 0x0200u + (300 & 0xFF));
    Hotkey back;
    back.fromText("0100300");
    EXPECT_EQ(back.keyCode(), 300u);
    // After the four flag digits comes the largest 32-bit value, which must be read without
    // clamping or sign trouble.
    back.fromText("00004294967295");
    EXPECT_EQ(back.keyCode(), 4294967295u);
}

TEST(Hotkey, EveryFlagCombinationRoundTrips) {
    for (int flags = 0; flags < 16; ++flags)
        for (std::uint32_t key : {0u, 1u, 44u, 83u, 255u}) {
            // Bits 0 to 3 of flags stand for Alt, Ctrl, Shift and Win, the same positions as in
            // the modifier mask. The mask must therefore equal flags: 5 is Alt+Shift, 1 + 4.
            const Hotkey h = make(flags & 1, flags & 2, flags & 4, flags & 8, key);
            Hotkey viaText, viaControl;
            ASSERT_TRUE(viaText.fromText(h.toText()));
            viaControl.fromControlValue(h.toControlValue());
            Hotkey withoutWin = h;
            withoutWin.m_win = false;  // the control has no Windows key
            EXPECT_EQ(viaText, h);
            EXPECT_EQ(viaControl, withoutWin);
            EXPECT_EQ(h.modifiers(), unsigned((flags & 1) * 1 + (flags & 2) + (flags & 4) + (flags & 8)));
        }
}

TEST(Hotkey, FromTextOfOddTexts) {
    const Hotkey before = make(true, false, true, false, 77);
    struct Case {
        const char* text;
        bool result;
        Hotkey after;
    };
    // Four flag characters and at least one more are required, so "0110" fails while "0100x"
    // passes. A rejected text must leave the earlier record whole, which is why each case starts
    // from the non-empty record before. For "0000-5" the negative number wraps to 2^32 - 5 =
    // 4294967291.
    const Case cases[] = {
        {"1", false, before},  // too short: unchanged
        {"0110", false, before},
        {"", false, before},
        {"0100x", true, make(false, true, false, false, 77)},  // no number: key code kept
        {"00000", true, make(false, false, false, false, 0)},
        {"2x1y 65", true, make(false, false, true, false, 65)},           // only "1" sets a flag; blanks skipped
        {"111183abc", true, make(true, true, true, true, 83)},            // reading stops at the first non-digit
        {"0000-5", true, make(false, false, false, false, 4294967291u)},  // as stream input reads it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Hotkey h = before;
        EXPECT_EQ(h.fromText(c.text), c.result);
        EXPECT_EQ(h, c.after);
    }
}

TEST(Hotkey, BareTypingKeysWouldBeLockedEverywhere) {
    struct Case {
        std::uint32_t key;
        bool locks;
        const char* what;
    };
    const Case cases[] = {
        {'A', true, "letter"},     {'Z', true, "letter"},     {'0', true, "digit"},         {0x60, true, "Num 0"},
        {0x6A, true, "Num *"},     {0x6F, true, "Num /"},     {0x20, true, "Space"},        {0x0D, true, "Enter"},
        {0x09, true, "Tab"},       {0x08, true, "Backspace"}, {0x1B, true, "Escape"},       {0x25, true, "Left"},
        {0x28, true, "Down"},      {0x24, true, "Home"},      {0x23, true, "End"},          {0x21, true, "Page Up"},
        {0x22, true, "Page Down"}, {0x2D, true, "Insert"},    {0x2E, true, "Delete"},       {0xBA, true, "OEM 1"},
        {0xBB, true, "plus"},      {0xBC, true, "comma"},     {0xC0, true, "OEM 3"},        {0xDB, true, "OEM 4"},
        {0xDF, true, "OEM 8"},     {0xE2, true, "OEM 102"},   {0x70, false, "F1"},          {0x87, false, "F24"},
        {0x2C, false, "Print"},    {0x13, false, "Pause"},    {0x91, false, "Scroll Lock"}, {0x90, false, "Num Lock"},
        {0x5D, false, "Apps"},     {0xAD, false, "Mute"},     {0, false, "no key"},         {0x1C, false, "Convert"},
        {0xC1, false, "Abnt C1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A key that types or navigates counts as locked when it is bare or has just Shift, since
        // Shift belongs to normal typing. Ctrl, Alt or Win alone is enough to lift that, whatever
        // the key.
        EXPECT_EQ(locksTypingKey(make(false, false, false, false, c.key)), c.locks);
        EXPECT_EQ(locksTypingKey(make(false, false, true, false, c.key)), c.locks);  // Shift does not count
        EXPECT_FALSE(locksTypingKey(make(false, true, false, false, c.key)));
        EXPECT_FALSE(locksTypingKey(make(true, false, false, false, c.key)));
        EXPECT_FALSE(locksTypingKey(make(false, false, false, true, c.key)));
    }
}

}  // namespace
