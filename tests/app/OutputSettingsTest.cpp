// The outputs that the handler hands the capture code, read off the settings record.
#include "app/OutputSettings.h"

#include <gtest/gtest.h>

#include "settings/Settings.h"

namespace {

TEST(OutputSettings, TakeTheSixOutputSettings) {
    Settings s;
    s.m_savePath = "C:\\Shots\\";
    s.m_baseName = "shot";
    s.m_useWndTitle = true;
    s.m_saveToFile = true;
    s.m_copyToClipboard = false;
    s.m_fileType = FileType::Jpeg;
    const OutputOptions o = outputOptionsOf(s);
    EXPECT_EQ(o.folder, "C:\\Shots\\");
    EXPECT_EQ(o.baseName, "shot");
    EXPECT_TRUE(o.useTitle);
    EXPECT_TRUE(o.save);
    EXPECT_FALSE(o.copy);
    EXPECT_EQ(o.format, ImageFormat::Jpeg);

    const OutputOptions defaults = outputOptionsOf(Settings());
    EXPECT_EQ(defaults.folder, "");
    EXPECT_EQ(defaults.baseName, "");
    EXPECT_FALSE(defaults.useTitle);
    EXPECT_FALSE(defaults.save);
    EXPECT_TRUE(defaults.copy);
    EXPECT_EQ(defaults.format, ImageFormat::Png);
}

// A hand-edited file type names no format: the capture is named without an extension, never written.
TEST(OutputSettings, EveryStoredFileTypeHasItsFormat) {
    const struct {
        std::int32_t fileType;
        ImageFormat format;
    } cases[] = {{1, ImageFormat::Png},  {2, ImageFormat::Jpeg}, {3, ImageFormat::Bmp},  {0, ImageFormat::None},
                 {4, ImageFormat::None}, {7, ImageFormat::None}, {-1, ImageFormat::None}};
    for (const auto& c : cases) {
        Settings s;
        s.m_fileType = c.fileType;
        EXPECT_EQ(outputOptionsOf(s).format, c.format) << c.fileType;
    }
}

}  // namespace
