#include "ImageFile.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "../system/LargeAllocation.h"
#include "FileSystem.h"

namespace {

// The one place that ties a format to the library's, its save flags and its extension.
struct FileFormat {
    ImageFormat format;
    FREE_IMAGE_FORMAT libraryFormat;
    int saveFlags;
    const char* extension;
};
constexpr FileFormat kFileFormats[] = {
    {ImageFormat::Png, FIF_PNG, PNG_DEFAULT, "png"},
    // The library's default, quality 75 with the colours at half resolution, gives text coloured fringes.
    {ImageFormat::Jpeg, FIF_JPEG, 90 | JPEG_SUBSAMPLING_444, "jpg"},
    {ImageFormat::Bmp, FIF_BMP, BMP_DEFAULT, "bmp"},
};

// Null for None.
const FileFormat* fileFormatOf(ImageFormat format) {
    for (const FileFormat& f : kFileFormats)
        if (f.format == format) return &f;
    return nullptr;
}

int saveFlagsOf(FREE_IMAGE_FORMAT libraryFormat) {
    for (const FileFormat& f : kFileFormats)
        if (f.libraryFormat == libraryFormat) return f.saveFlags;
    return 0;
}

}  // namespace

int librarySaveFlags(ImageFormat format) {
    const FileFormat* f = fileFormatOf(format);
    return f ? f->saveFlags : 0;
}

std::string fileExtension(ImageFormat format) {
    const FileFormat* f = fileFormatOf(format);
    return f ? f->extension : "";
}

namespace {

// "png" and "PNG", and "jpeg" beside "jpg": a name the user gave keeps its own spelling.
bool namesFormat(std::string extension, ImageFormat format) {
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == fileExtension(format) || (format == ImageFormat::Jpeg && extension == "jpeg");
}

}  // namespace

std::string finalSavePath(const std::string& path, ImageFormat format) {
    const std::string ext = fileExtension(format);
    const auto dot = path.rfind('.');
    const auto sep = path.find_last_of("\\/");
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) {
        if (!ext.empty() && namesFormat(path.substr(dot + 1), format)) return path;
        return path.substr(0, dot + 1) + ext;
    }
    return path + "." + ext;
}

namespace {

unsigned DLL_CALLCONV readFromFile(void* buffer, unsigned size, unsigned count, fi_handle file) {
    return unsigned(std::fread(buffer, size, count, static_cast<std::FILE*>(file)));
}
unsigned DLL_CALLCONV writeToFile(void* buffer, unsigned size, unsigned count, fi_handle file) {
    return unsigned(std::fwrite(buffer, size, count, static_cast<std::FILE*>(file)));
}
int DLL_CALLCONV seekInFile(fi_handle file, long offset, int origin) {
    return std::fseek(static_cast<std::FILE*>(file), offset, origin);
}
long DLL_CALLCONV tellInFile(fi_handle file) { return std::ftell(static_cast<std::FILE*>(file)); }

// FreeImage_Save closes its file without looking: a write that fails only as the last buffer goes
// out (a full disk) would count as written.
bool writeThrough(FREE_IMAGE_FORMAT format, FIBITMAP* bitmap, FreeImageIO io, fi_handle handle, StdFile& file) {
    std::setvbuf(file.get(), nullptr, _IOFBF, 1 << 16);  // fewer, larger writes than the default 4 KiB
    const bool saved = FreeImage_SaveToHandle(format, bitmap, &io, handle, saveFlagsOf(format)) != FALSE;
    const bool flushed = std::fflush(file.get()) == 0 && !std::ferror(file.get());
    return file.close() && saved && flushed;
}

// A 24-bit header over the 32-bit image's own memory, with the image's resolution and tags as a
// converted copy gets them; unloading it leaves the bits to the image.
FiBitmapPtr view24(FIBITMAP* image) {
    const unsigned width = FreeImage_GetWidth(image), height = FreeImage_GetHeight(image);
    FiBitmapPtr view(FreeImage_ConvertFromRawBitsEx(FALSE, FreeImage_GetBits(image), FIT_BITMAP, int(width),
                                                    int(height), int(pitch24(width)), 24, FI_RGBA_RED_MASK,
                                                    FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, FALSE));
    if (view) FreeImage_CloneMetadata(view.get(), image);
    return view;
}

// The library writes a 24-bit BMP's rows in one piece straight from the bitmap's memory and never
// reads them. Over a 32-bit image, that memory is where the library believes the 24-bit rows lie:
// each write from it becomes those rows, converted from the 32-bit ones a stretch at a time.
class ConvertingWriter {
public:
    ConvertingWriter(FIBITMAP* image, std::FILE* file)
        : m_file(file),
          m_rows(FreeImage_GetBits(image)),
          m_width(FreeImage_GetWidth(image)),
          m_height(FreeImage_GetHeight(image)),
          m_pitch32(FreeImage_GetPitch(image)),
          m_pitch24(pitch24(m_width)),
          m_rowsPerStretch(std::max<size_t>(1, kStretch / m_pitch24)) {}

    bool ready() {
        m_stretch.reset(new (std::nothrow) BYTE[m_rowsPerStretch * m_pitch24]);
        return m_stretch != nullptr;
    }

    static unsigned DLL_CALLCONV write(void* buffer, unsigned size, unsigned count, fi_handle handle) {
        return static_cast<ConvertingWriter*>(handle)->write(static_cast<const BYTE*>(buffer), size, count);
    }
    static int DLL_CALLCONV seek(fi_handle handle, long offset, int origin) {
        return std::fseek(static_cast<ConvertingWriter*>(handle)->m_file, offset, origin);
    }
    static long DLL_CALLCONV tell(fi_handle handle) {
        return std::ftell(static_cast<ConvertingWriter*>(handle)->m_file);
    }

private:
    // Past the stdio buffer, so that each stretch goes out in one write of its own.
    static constexpr size_t kStretch = 256 * 1024;

    unsigned write(const BYTE* from, unsigned size, unsigned count) {
        const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(from),
                             rows = reinterpret_cast<std::uintptr_t>(m_rows);
        const size_t bytes = size_t(size) * count, block = m_pitch24 * m_height;
        if (start < rows || start >= rows + block)  // the file's headers
            return unsigned(std::fwrite(from, size, count, m_file));
        size_t offset = start - rows;
        const size_t end = offset + bytes;
        if (end > block) return 0;
        while (offset < end) {
            const size_t y = offset / m_pitch24, n = std::min(m_rowsPerStretch, m_height - y);
            for (size_t i = 0; i < n; ++i) packRowTo(m_rows + (y + i) * m_pitch32, &m_stretch[i * m_pitch24], m_width);
            const size_t skip = offset - y * m_pitch24, length = std::min(n * m_pitch24 - skip, end - offset);
            if (std::fwrite(&m_stretch[skip], 1, length, m_file) != length) return 0;
            offset += length;
        }
        return count;
    }

    std::FILE* m_file;
    const BYTE* m_rows;
    unsigned m_width;
    size_t m_height, m_pitch32, m_pitch24, m_rowsPerStretch;
    std::unique_ptr<BYTE[]> m_stretch;  // a few rows converted
};

}  // namespace

bool writeImageFile(FREE_IMAGE_FORMAT format, FIBITMAP* bitmap, StdFile file) {
    if (!file) return false;
    return writeThrough(format, bitmap, FreeImageIO{readFromFile, writeToFile, seekInFile, tellInFile},
                        static_cast<fi_handle>(file.get()), file);
}

bool writePacked(FIBITMAP* image, FREE_IMAGE_FORMAT format, StdFile file) {
    FiBitmapPtr view = view24(image);
    return view && writeImageFile(format, view.get(), std::move(file));
}

bool writeBmpFrom32(FIBITMAP* image, StdFile file) {
    if (!file || FreeImage_GetBPP(image) != 32) return false;
    FiBitmapPtr view = view24(image);
    ConvertingWriter writer(image, file.get());
    if (!view || !writer.ready()) return false;
    return writeThrough(
        FIF_BMP, view.get(),
        FreeImageIO{readFromFile, ConvertingWriter::write, ConvertingWriter::seek, ConvertingWriter::tell},
        static_cast<fi_handle>(&writer), file);
}

namespace {

ClosedFileHook closedFileHook;

thread_local unsigned saveError = 0;

// Scanners, indexers and sync clients open a new file the moment it is closed, often without
// letting it be renamed, and let go again after a moment: the move waits for them up to a second.
MoveResult moveWhenFree(const std::string& from, const std::string& to, bool replace) {
    using namespace std::chrono;
    constexpr milliseconds kRetry(50), kPatience(1000);
    const auto start = steady_clock::now();
    for (;;) {
        const MoveResult result = moveFile(from, to, replace);
        if (result != MoveResult::Busy || steady_clock::now() - start >= kPatience) return result;
        std::this_thread::sleep_for(kRetry);
    }
}

// The finished file under its name; with nextName never over another file, but under the next free
// name while names are taken. "" when it cannot be placed.
std::string placeFile(const std::string& temporary, std::string target, const NextName& nextName) {
    if (closedFileHook) closedFileHook(temporary);
    if (!nextName) {
        if (moveWhenFree(temporary, target, true) == MoveResult::Moved) return target;
        saveError = systemError();
        return std::string();
    }
    constexpr int kMaxTries = 100;  // each try follows another program taking the name just found
    for (int tries = 0; tries < kMaxTries && !target.empty(); ++tries) {
        const MoveResult result = moveWhenFree(temporary, target, false);
        if (result == MoveResult::Moved) return target;
        saveError = systemError();  // before the look at the name sets another
        if (result == MoveResult::Busy || !nameTaken(target)) break;
        target = nextName();
    }
    return std::string();
}

// Temporary files that could not be removed when their save gave up, because a scanner still held
// them: removed by a later save, once it has let go.
std::vector<std::string> leftovers;

void removeTemporary(const std::string& temporary) {
    if (!removeFile(temporary) && nameTaken(temporary)) leftovers.push_back(temporary);
}

void removeLeftovers() {
    std::vector<std::string> still;
    for (const std::string& path : leftovers)
        if (!removeFile(path) && nameTaken(path)) still.push_back(path);
    leftovers.swap(still);
}

}  // namespace

void setClosedFileHook(ClosedFileHook hook) { closedFileHook = std::move(hook); }

unsigned lastSaveError() { return saveError; }

bool saveImage(FIBITMAP* image, bool hasAlpha, const std::string& path, ImageFormat format) {
    PackedRows packed;  // restores the image on the way out
    return saveImage(image, hasAlpha, path, format, packed);
}

bool saveImage(FIBITMAP* image, bool hasAlpha, const std::string& path, ImageFormat format, PackedRows& packed) {
    return !saveImageAs(image, hasAlpha, path, format, packed, {}).empty();
}

std::string saveImageAs(FIBITMAP* image, bool hasAlpha, const std::string& path, ImageFormat imageFormat,
                        PackedRows& packed, const NextName& nextName) {
    saveError = 0;
    packed.restore();
    if (!leftovers.empty()) removeLeftovers();
    clearSystemError();
    if (!image) return std::string();
    const FileFormat* fileFormat = fileFormatOf(imageFormat);
    if (!fileFormat) return std::string();
    const FREE_IMAGE_FORMAT format = fileFormat->libraryFormat;
    const std::string target = finalSavePath(path, imageFormat);
    TemporaryFile temporary = createTemporaryBeside(target);
    if (!temporary.file) {
        saveError = systemError();
        return std::string();
    }
    const bool keepAlpha = hasAlpha && imageFormat != ImageFormat::Jpeg;
    const bool is32 = FreeImage_GetBPP(image) == 32;
    bool written;
    // A 32-bit image keeping its mask is written as it is: a converted copy would hold the same bytes.
    if (keepAlpha && is32) {
        written = writeImageFile(format, image, std::move(temporary.file));
    } else if (!keepAlpha && is32 && format == FIF_BMP) {
        // Converted as it goes out, the image untouched.
        written = writeBmpFrom32(image, std::move(temporary.file));
    } else if (!keepAlpha && packed.pack(image)) {
        // Without a 24-bit copy, whose fresh memory costs more than the conversion itself.
        written = writePacked(image, format, std::move(temporary.file));
    } else {
        FiBitmapPtr copy(!largeAllocationGranted() ? nullptr
                         : keepAlpha               ? FreeImage_ConvertTo32Bits(image)
                                                   : FreeImage_ConvertTo24Bits(image));
        written = copy && writeImageFile(format, copy.get(), std::move(temporary.file));
    }
    if (!written) saveError = systemError();
    temporary.file.close();  // where no write took it: a file still open could not be removed
    NextName next;
    if (nextName)
        next = [&]() -> std::string {
            const std::string name = nextName();
            return name.empty() ? name : finalSavePath(name, imageFormat);
        };
    const std::string placed = written ? placeFile(temporary.path, target, next) : std::string();
    if (placed.empty()) removeTemporary(temporary.path);
    return placed;
}
