#include "OutputSettings.h"

#include "../settings/PicturesFolder.h"
#include "../settings/Settings.h"

namespace {

ImageFormat imageFormatOf(std::int32_t fileType) {
    switch (fileType) {
        case FileType::Png: return ImageFormat::Png;
        case FileType::Jpeg: return ImageFormat::Jpeg;
        case FileType::Bmp: return ImageFormat::Bmp;
        default: return ImageFormat::None;
    }
}

}  // namespace

OutputOptions outputOptionsOf(const Settings& settings) {
    OutputOptions options;
    options.folder = settings.savePath();
    options.baseName = settings.baseName();
    options.useTitle = settings.m_useWndTitle;
    options.format = imageFormatOf(settings.m_fileType);
    options.save = settings.m_saveToFile;
    options.copy = settings.m_copyToClipboard;
    return options;
}

std::string captureFolderOf(const Settings& settings) {
    const std::string folder = settings.savePath();
    return folder.empty() ? picturesFolder() : folder;
}
