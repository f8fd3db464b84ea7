// What decides whether "Bearbeiten" in the tray menu is greyed, and what the editor takes, on the
// real clipboard of the Wine prefix.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "editor/ClipboardPicture.h"

namespace {

// Builds a packed DIB as CF_DIB carries it: a 40-byte header, then masks or palette, then the
// rows. Header fields not set here stay 0.
std::vector<unsigned char> dib(int bits, DWORD compression, int width = 4, int height = 3) {
    // Each row is padded to a multiple of 4 bytes: 4 pixels take 12 bytes at 24 bits, 8 at 16 bits
    // and 4 at 8 bits.
    const size_t stride = (size_t(width) * size_t(bits) / 8 + 3) & ~size_t(3);
    // Three DWORD masks take 12 bytes; a palette has 4 bytes per colour, so 4 << 8 = 1024 at 8
    // bits. The other formats have nothing between header and pixels.
    const size_t extra = compression == BI_BITFIELDS ? 12 : bits <= 8 ? size_t(4) << bits : 0;
    std::vector<unsigned char> block(40 + extra + stride * size_t(height), 0x80);
    BITMAPINFOHEADER info{};
    info.biSize = 40;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = WORD(bits);
    info.biCompression = compression;
    std::memcpy(block.data(), &info, sizeof info);
    if (compression == BI_BITFIELDS) {
        const DWORD masks[3] = {0xFF0000, 0xFF00, 0xFF};
        std::memcpy(block.data() + 40, masks, sizeof masks);
    }
    return block;
}

class EditorClipboard : public ::testing::Test {
protected:
    void SetUp() override {
        // Never shown; it exists to own the clipboard, since SetClipboardData fails after
        // EmptyClipboard when the clipboard was opened without a window.
        m_window = CreateWindowExA(0, "STATIC", "clipboard", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(m_window);
    }
    void TearDown() override { DestroyWindow(m_window); }
    // Replaces the clipboard's content with one format. Its assertions only leave this helper, so
    // callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void put(UINT format, const std::vector<unsigned char>& bytes) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
        ASSERT_TRUE(OpenClipboard(m_window));
        EmptyClipboard();
        // On success the system owns the block, so it is not freed here.
        ASSERT_TRUE(SetClipboardData(format, block));
        CloseClipboard();
    }
    HWND m_window = nullptr;
};

TEST_F(EditorClipboard, OnlyPicturesOf24Or32BitsMakeTheItemUsable) {
    const struct {
        const char* what;
        UINT format;
        std::vector<unsigned char> bytes;
        bool editable;
        DibRefusal refusal;
    } cases[] = {
        {"24 bits", CF_DIB, dib(24, BI_RGB), true, DibRefusal::None},
        {"32 bits", CF_DIB, dib(32, BI_RGB), true, DibRefusal::None},
        {"32 bits, bitfields", CF_DIB, dib(32, BI_BITFIELDS), true, DibRefusal::None},
        {"16 bits", CF_DIB, dib(16, BI_RGB), false, DibRefusal::UnsupportedFormat},
        {"8 bits with a palette", CF_DIB, dib(8, BI_RGB), false, DibRefusal::UnsupportedFormat},
        {"run-length", CF_DIB, dib(8, BI_RLE8), false, DibRefusal::UnsupportedFormat},
        {"text", CF_TEXT, {'K', 'e', 'l', 0}, false, DibRefusal::NotAPicture},
    };
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(put(c.format, c.bytes)) << c.what;
        EXPECT_EQ(clipboardHoldsEditablePicture(m_window), c.editable) << c.what;
        // Starts at None in each row, so an expected refusal must have been written by the call
        // below.
        DibRefusal refusal = DibRefusal::None;
        const auto picture = clipboardPicture(m_window, refusal);
        EXPECT_EQ(picture.has_value(), c.editable) << c.what;
        EXPECT_EQ(refusal, c.refusal) << c.what;
        if (picture) {
            EXPECT_EQ(picture->raster.width, 4) << c.what;
        }
    }
}

// Another program holding the clipboard open: the item is greyed, nothing is read.
TEST_F(EditorClipboard, AClipboardHeldOpenElsewhereGivesNothing) {
    // An editable picture is put there first, so that the refusals below come from the open
    // clipboard and not from its content.
    ASSERT_NO_FATAL_FAILURE(put(CF_DIB, dib(24, BI_RGB)));
    ASSERT_TRUE(OpenClipboard(m_window));
    // A second window is needed because OpenClipboard fails while a different window has the
    // clipboard open, even on the same thread.
    HWND other = CreateWindowExA(0, "STATIC", "other", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(clipboardHoldsEditablePicture(other));
    DibRefusal refusal = DibRefusal::None;
    EXPECT_FALSE(clipboardPicture(other, refusal));
    CloseClipboard();
    DestroyWindow(other);
}

}  // namespace
