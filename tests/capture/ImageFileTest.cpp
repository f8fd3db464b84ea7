#include "capture/ImageFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "capture/FileSystem.h"
#include "capture/ImageMask.h"
#include "tests/support/FileResolution.h"
#include "tests/support/Images.h"

namespace {

TEST(SavePath, ExtensionReplacedOrAppended) {
    struct Case {
        const char* in;
        ImageFormat type;
        const char* out;
    };
    const Case cases[] = {
        {"C:\\x\\shot.jpg", ImageFormat::Png, "C:\\x\\shot.png"},
        {"shot.jpg", ImageFormat::Png, "shot.png"},
        {"C:\\a.b\\name", ImageFormat::Png, "C:\\a.b\\name.png"},
        {"C:/a.b/name", ImageFormat::Jpeg, "C:/a.b/name.jpg"},
        {"name", ImageFormat::Bmp, "name.bmp"},
        {"001.", ImageFormat::Png, "001.png"},
        {"a.b.c", ImageFormat::Jpeg, "a.b.jpg"},
        {"dir\\.hidden", ImageFormat::Png, "dir\\.png"},
        // A name that names its format already keeps its spelling.
        {"C:\\x\\shot.jpeg", ImageFormat::Jpeg, "C:\\x\\shot.jpeg"},
        {"shot.PNG", ImageFormat::Png, "shot.PNG"},
        {"shot.Jpg", ImageFormat::Jpeg, "shot.Jpg"},
        {"shot.jpeg", ImageFormat::Png, "shot.png"},
        {"shot.bmp", ImageFormat::None, "shot."},
    };
    for (const Case& c : cases) EXPECT_EQ(finalSavePath(c.in, c.type), c.out) << c.in;
}

class SaveImage : public ::testing::Test {
protected:
    void TearDown() override {
        for (const std::string& f : m_files) std::remove(f.c_str());
    }
    std::string file(const std::string& name) {
        m_files.push_back(name);
        return name;
    }
    std::vector<std::string> m_files;
};

// A 32-bit capture whose alpha is a round region: opaque disc, transparent corners.
FiBitmapPtr regionCapture() {
    return makeImage32(16, 12, [](unsigned x, unsigned y) {
        const int dx = int(x) - 8, dy = int(y) - 6;
        return Bgra{uint8_t(10 * x), uint8_t(20 * y), 200, uint8_t(dx * dx + dy * dy <= 25 ? 255 : 0)};
    });
}

TEST_F(SaveImage, PngOfRegionIsRgbaWithMask) {
    FiBitmapPtr image = regionCapture();
    ASSERT_TRUE(saveImage(image.get(), true, file("kv_region.png"), ImageFormat::Png));
    FiBitmapPtr back(FreeImage_Load(FIF_PNG, "kv_region.png", 0));
    ASSERT_TRUE(back);
    EXPECT_EQ(FreeImage_GetBPP(back.get()), 32u);
    for (unsigned y = 0; y < 12; ++y)
        for (unsigned x = 0; x < 16; ++x) ASSERT_EQ(pixelAt(back.get(), x, y), pixelAt(image.get(), x, y));
}

TEST_F(SaveImage, ScreenCaptureIsSavedWith24Bits) {
    FiBitmapPtr image = regionCapture();  // alpha bytes meaningless without the mask flag
    ASSERT_TRUE(saveImage(image.get(), false, file("kv_screen.png"), ImageFormat::Png));
    FiBitmapPtr back(FreeImage_Load(FIF_PNG, "kv_screen.png", 0));
    ASSERT_TRUE(back);
    EXPECT_EQ(FreeImage_GetBPP(back.get()), 24u);
    const Bgra p = pixelAt(back.get(), 0, 0), q = pixelAt(image.get(), 0, 0);
    EXPECT_EQ(p, (Bgra{q.b, q.g, q.r, 255}));
}

TEST_F(SaveImage, JpegAlways24BitsBmpKeepsMask) {
    FiBitmapPtr image = makeImage32(16, 16, [](unsigned x, unsigned) {
        return Bgra{0, 0, 255, uint8_t(x < 8 ? 255 : 0)};
    });
    ASSERT_TRUE(saveImage(image.get(), true, file("kv_jpeg.jpg"), ImageFormat::Jpeg));
    FiBitmapPtr jpeg(FreeImage_Load(FIF_JPEG, "kv_jpeg.jpg", 0));
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(FreeImage_GetBPP(jpeg.get()), 24u);
    const Bgra red = pixelAt(jpeg.get(), 12, 8);
    EXPECT_GT(red.r, 240);
    EXPECT_LT(red.g, 16);
    EXPECT_LT(red.b, 16);

    ASSERT_TRUE(saveImage(image.get(), true, file("kv_bmp.bmp"), ImageFormat::Bmp));
    FiBitmapPtr bmp(FreeImage_Load(FIF_BMP, "kv_bmp.bmp", 0));
    ASSERT_TRUE(bmp);
    EXPECT_EQ(FreeImage_GetBPP(bmp.get()), 32u);
    EXPECT_EQ(pixelAt(bmp.get(), 12, 8), (Bgra{0, 0, 255, 0}));
}

TEST_F(SaveImage, MaskedImageIsWrittenAsAConvertedCopyWouldBe) {
    const auto bytes = [](const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    FiBitmapPtr image = regionCapture();
    const struct {
        ImageFormat type;
        FREE_IMAGE_FORMAT format;
        const char* direct;
        const char* copied;
    } cases[] = {{ImageFormat::Png, FIF_PNG, "kv_direct.png", "kv_copied.png"},
                 {ImageFormat::Bmp, FIF_BMP, "kv_direct.bmp", "kv_copied.bmp"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(saveImage(image.get(), true, file(c.direct), c.type));
        FiBitmapPtr copy(FreeImage_ConvertTo32Bits(image.get()));
        ASSERT_TRUE(FreeImage_Save(c.format, copy.get(), file(c.copied).c_str(), 0));
        EXPECT_FALSE(bytes(c.direct).empty());
        EXPECT_EQ(bytes(c.direct), bytes(c.copied)) << c.direct;
    }
}

// How the alpha bytes of a 24-bit save's image vary: they never reach the file, but must come back.
// The 24-bit files are the bytes FreeImage writes for a converted copy, whatever the width's
// padding and 4-pixel groups and the alpha bytes, and the image itself comes out unchanged.
TEST_F(SaveImage, TwentyFourBitFilesAreThoseOfAConvertedCopy) {
    const auto bytes = [](const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const struct {
        unsigned w, h;
        Alpha alpha;
    } shapes[] = {{1, 1, Alpha::Uniform},        {5, 3, Alpha::Uniform},       {16, 9, Alpha::Uniform},
                  {37, 20, Alpha::Uniform},      {37, 20, Alpha::EveryPixel},  {1, 1, Alpha::EveryPixel},
                  {2, 3, Alpha::LastPixelOnly},  {6, 4, Alpha::LastPixelOnly}, {7, 5, Alpha::LastPixelOnly},
                  {16, 9, Alpha::LastPixelOnly}, {38, 7, Alpha::PerRow},       {39, 11, Alpha::SomeRows},
                  {40, 6, Alpha::SomeRows},      {37, 5000, Alpha::SomeRows}};  // a BMP of several stretches
    const struct {
        ImageFormat type;
        FREE_IMAGE_FORMAT format;
        const char* ext;
        int flags;
    } formats[] = {{ImageFormat::Png, FIF_PNG, "png", 0},
                   {ImageFormat::Jpeg, FIF_JPEG, "jpg", 90 | JPEG_SUBSAMPLING_444},  // for screenshots' text
                   {ImageFormat::Bmp, FIF_BMP, "bmp", 0}};
    for (const auto& shape : shapes) {
        FiBitmapPtr image = makeImage32(shape.w, shape.h, [&](unsigned x, unsigned y) {
            return Bgra{uint8_t(7 * x + y), uint8_t(13 * y), uint8_t(x * y), alphaOf(shape.alpha, x, y, shape.w)};
        });
        FiBitmapPtr before(FreeImage_Clone(image.get()));
        for (const auto& f : formats) {
            SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h) + " alpha " +
                         std::to_string(int(shape.alpha)) + " " + f.ext);
            const std::string written = file(std::string("kv_written.") + f.ext),
                              copied = file(std::string("kv_copied.") + f.ext);
            ASSERT_TRUE(saveImage(image.get(), false, written, f.type));
            FiBitmapPtr copy(FreeImage_ConvertTo24Bits(image.get()));
            ASSERT_TRUE(FreeImage_Save(f.format, copy.get(), copied.c_str(), f.flags));
            EXPECT_FALSE(bytes(written).empty());
            EXPECT_EQ(bytes(written), bytes(copied));
            EXPECT_EQ(std::memcmp(FreeImage_GetBits(image.get()), FreeImage_GetBits(before.get()),
                                  FreeImage_GetPitch(image.get()) * shape.h),
                      0);
        }
    }
}

// Left packed, the image comes back whole when restored or when the rows are let go; a second
// save from the packed state restores first and writes the same bytes.
TEST_F(SaveImage, PackedImageIsRestoredBeforeItIsReadAgain) {
    const auto bytes = [](const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    FiBitmapPtr image = makeImage32(41, 13, [](unsigned x, unsigned y) {
        return Bgra{uint8_t(x + 3 * y), uint8_t(5 * x), uint8_t(11 * y), alphaOf(Alpha::SomeRows, x, y, 41)};
    });
    FiBitmapPtr before(FreeImage_Clone(image.get()));
    const size_t size = FreeImage_GetPitch(image.get()) * 13;
    const auto unchanged = [&] {
        return std::memcmp(FreeImage_GetBits(image.get()), FreeImage_GetBits(before.get()), size) == 0;
    };
    {
        PackedRows packed;
        ASSERT_TRUE(saveImage(image.get(), false, file("kv_packed1.png"), ImageFormat::Png, packed));
        EXPECT_FALSE(packed.empty());
        EXPECT_FALSE(unchanged());  // the rows are 24-bit now
        ASSERT_TRUE(saveImage(image.get(), false, file("kv_packed2.png"), ImageFormat::Png, packed));
        EXPECT_FALSE(packed.empty());
        EXPECT_EQ(bytes("kv_packed1.png"), bytes("kv_packed2.png"));
        packed.restore();
        EXPECT_TRUE(packed.empty());
        EXPECT_TRUE(unchanged());
        ASSERT_TRUE(saveImage(image.get(), false, file("kv_packed.jpg"), ImageFormat::Jpeg, packed));
        EXPECT_FALSE(packed.empty());
    }
    EXPECT_TRUE(unchanged());
    PackedRows packed;
    ASSERT_TRUE(
        saveImage(image.get(), true, file("kv_masked.png"), ImageFormat::Png, packed));  // 32 bits: nothing packed
    EXPECT_TRUE(packed.empty());
    EXPECT_TRUE(unchanged());
    ASSERT_TRUE(
        saveImage(image.get(), false, file("kv_converted.bmp"), ImageFormat::Bmp, packed));  // converted as written
    EXPECT_TRUE(packed.empty());
    EXPECT_TRUE(unchanged());
}

// The resolution set on the capture reaches every format's file, 24-bit and masked alike.
TEST_F(SaveImage, EveryFileCarriesTheCapturesResolution) {
    const auto bytes = [](const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const unsigned dpi : {96u, 144u, 192u}) {
        FiBitmapPtr image = regionCapture();
        setResolution(image.get(), dpi);
        EXPECT_EQ(FreeImage_GetInfoHeader(image.get())->biXPelsPerMeter, pixelsPerMetre(dpi));
        EXPECT_EQ(FreeImage_GetInfoHeader(image.get())->biYPelsPerMeter, pixelsPerMetre(dpi));
        for (const bool masked : {false, true}) {
            const struct {
                ImageFormat type;
                const char* name;
                long x;
                int unit;
            } files[] = {{ImageFormat::Png, "kv_dpi.png", pixelsPerMetre(dpi), 1},
                         {ImageFormat::Jpeg, "kv_dpi.jpg", long(dpi), 1},
                         {ImageFormat::Bmp, "kv_dpi.bmp", pixelsPerMetre(dpi), 1}};
            for (const auto& f : files) {
                SCOPED_TRACE(std::string(f.name) + " " + std::to_string(dpi) + (masked ? " masked" : ""));
                ASSERT_TRUE(saveImage(image.get(), masked, file(f.name), f.type));
                const FileResolution r = fileResolution(bytes(f.name));
                EXPECT_EQ(r.x, f.x);
                EXPECT_EQ(r.y, f.x);
                EXPECT_EQ(r.unit, f.unit);
            }
        }
    }
}

std::string contentOf(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The save's temporary files ("klv....tmp") left in the current directory.
size_t temporaryFiles() {
    size_t count = 0;
    for (const std::string& p : pathsStartingWith("klv"))
        count += p.size() > 4 && p.compare(p.size() - 4, 4, ".tmp") == 0;
    return count;
}

// A numbered capture whose name another program took while it was written goes to the next name;
// nothing is replaced, and no temporary file stays behind, also when no name can be had.
TEST_F(SaveImage, NumberedSaveNeverReplacesAFile) {
    FiBitmapPtr image = regionCapture();
    const size_t before = temporaryFiles();
    for (const char* name : {"kv_taken001.png", "kv_taken002.png"}) {
        std::ofstream(file(name)) << "keep";
    }
    file("kv_taken003.png");
    std::vector<std::string> offered{"kv_taken002.png", "kv_taken003.png"};
    PackedRows packed;
    const std::string written = saveImageAs(image.get(), false, "kv_taken001.png", ImageFormat::Png, packed, [&] {
        const std::string next = offered.front();
        offered.erase(offered.begin());
        return next;
    });
    EXPECT_EQ(written, "kv_taken003.png");
    EXPECT_EQ(contentOf("kv_taken001.png"), "keep");
    EXPECT_EQ(contentOf("kv_taken002.png"), "keep");
    FiBitmapPtr back(FreeImage_Load(FIF_PNG, "kv_taken003.png", 0));
    ASSERT_TRUE(back);
    EXPECT_EQ(FreeImage_GetWidth(back.get()), 16u);
    EXPECT_EQ(
        saveImageAs(image.get(), false, "kv_taken001.png", ImageFormat::Png, packed, [] { return "kv_taken002.png"; }),
        "");
    EXPECT_EQ(
        saveImageAs(image.get(), false, "kv_taken001.png", ImageFormat::Png, packed, [] { return std::string(); }), "");
    EXPECT_EQ(contentOf("kv_taken002.png"), "keep");
    EXPECT_EQ(temporaryFiles(), before);
    // Named by the caller itself, the file replaces one of its name.
    ASSERT_TRUE(saveImage(image.get(), false, "kv_taken001.png", ImageFormat::Png));
    EXPECT_NE(contentOf("kv_taken001.png"), "keep");
    EXPECT_EQ(temporaryFiles(), before);
}

// What a JPEG's header says of its making: each component's sampling factors (0x11: full
// resolution) from the start-of-frame marker, and the first values of quantisation table 0.
struct JpegHeader {
    std::vector<int> sampling;
    std::vector<int> lumaTable;
};

JpegHeader jpegHeader(const std::string& bytes) {
    JpegHeader header;
    const auto at = [&](size_t i) { return i < bytes.size() ? int(static_cast<unsigned char>(bytes[i])) : -1; };
    size_t i = 2;  // past the start of image
    while (at(i) == 0xFF && at(i + 1) != 0xDA) {
        const int marker = at(i + 1);
        const size_t length = size_t(at(i + 2)) << 8 | size_t(at(i + 3));
        const size_t body = i + 4;
        if (marker >= 0xC0 && marker <= 0xC2) {
            for (int c = 0; c < at(body + 5); ++c) header.sampling.push_back(at(body + 6 + 3 * c + 1));
        } else if (marker == 0xDB) {
            for (size_t t = body; t < i + 2 + length; t += 65)  // 8-bit tables: id, then 64 values
                if (at(t) == 0)
                    for (size_t k = 1; k <= 64; ++k) header.lumaTable.push_back(at(t + k));
        }
        i += 2 + length;
    }
    return header;
}

// Screenshots are mostly text: coloured strokes one and two pixels wide on white and on a dark
// background. Kept at full colour resolution and quality 90, they come back without fringes.
TEST_F(SaveImage, JpegKeepsTheColoursOfText) {
    const Bgra colours[] = {{0, 0, 220, 255}, {200, 0, 0, 255}, {0, 140, 0, 255}, {0, 120, 255, 255}};
    FiBitmapPtr image = makeImage32(96, 48, [&](unsigned x, unsigned y) {
        const bool dark = y >= 24;
        const bool stroke = (x % 6 == 1) || (x % 12 == 2 && y % 8 < 5) || (y % 8 == 3 && x % 6 < 4);
        if (!stroke) return dark ? Bgra{40, 30, 30, 255} : Bgra{255, 255, 255, 255};
        return colours[(x / 12 + y / 8) % 4];
    });
    ASSERT_TRUE(saveImage(image.get(), false, file("kv_text.jpg"), ImageFormat::Jpeg));
    const JpegHeader header = jpegHeader(contentOf("kv_text.jpg"));
    EXPECT_EQ(header.sampling, (std::vector<int>{0x11, 0x11, 0x11}));
    ASSERT_EQ(header.lumaTable.size(), 64u);
    // The standard table's first values 16, 11, 12 scaled for quality 90 (75 gives 8, 6, 6).
    EXPECT_EQ(std::vector<int>(header.lumaTable.begin(), header.lumaTable.begin() + 3), (std::vector<int>{3, 2, 2}));

    FiBitmapPtr back(FreeImage_Load(FIF_JPEG, "kv_text.jpg", 0));
    ASSERT_TRUE(back);
    int worst = 0;
    long total = 0;
    for (unsigned y = 0; y < 48; ++y)
        for (unsigned x = 0; x < 96; ++x) {
            const Bgra p = pixelAt(back.get(), x, y), q = pixelAt(image.get(), x, y);
            for (const int d : {std::abs(p.b - q.b), std::abs(p.g - q.g), std::abs(p.r - q.r)}) {
                worst = std::max(worst, d);
                total += d;
            }
        }
    // Measured: worst 33, mean 4.9; the library's default (75, 4:2:0) gives 182 and 22.7, and 4:2:0
    // at quality 90 still 149 and 19.3.
    EXPECT_LE(worst, 48);
    EXPECT_LE(double(total) / (96 * 48 * 3), 6.5);
}

TEST_F(SaveImage, NoImageOrUnknownTypeWritesNothing) {
    FiBitmapPtr image = regionCapture();
    EXPECT_FALSE(saveImage(nullptr, false, file("kv_none.png"), ImageFormat::Png));
    EXPECT_FALSE(fileExists("kv_none.png"));
    EXPECT_FALSE(saveImage(image.get(), false, file("kv_seven."), ImageFormat::None));
    EXPECT_FALSE(fileExists("kv_seven."));
    EXPECT_FALSE(saveImage(image.get(), false, "no_such_folder_kv/x.png", ImageFormat::Png));
}

// A save that fails keeps the system's code for why, for the balloon that tells of it; one that
// works, or fails with no system call failing, keeps none.
TEST_F(SaveImage, AFailedSaveKeepsTheSystemsReason) {
#ifdef _WIN32
    const unsigned pathNotFound = 3;  // ERROR_PATH_NOT_FOUND
#else
    const unsigned pathNotFound = ENOENT;
#endif
    FiBitmapPtr image = regionCapture();
    EXPECT_FALSE(saveImage(image.get(), false, "no_such_folder_kv/x.png", ImageFormat::Png));
    EXPECT_EQ(lastSaveError(), pathNotFound);
    EXPECT_TRUE(saveImage(image.get(), false, file("kv_why.png"), ImageFormat::Png));
    EXPECT_EQ(lastSaveError(), 0u);
    EXPECT_FALSE(saveImage(image.get(), false, "no_such_folder_kv/x.png", ImageFormat::Png));
    EXPECT_FALSE(saveImage(nullptr, false, file("kv_why.png"), ImageFormat::Png));
    EXPECT_EQ(lastSaveError(), 0u);
}

}  // namespace
