#include "OutputPipeline.h"

#include <vector>

#include "../settings/Settings.h"
#include "FileNaming.h"
#include "ScreenCapture.h"

std::string windowTitle(HWND window) {
    const int length = GetWindowTextLengthA(window);
    if (length <= 0) return std::string();
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(window, buffer.data(), length + 1);
    return std::string(buffer.data());
}

void deliverCapture(HWND owner, HWND capturedWindow, const Settings& settings, ScreenCapture& capture) {
    if (settings.m_saveToFile) {
        std::string title;
        if (capturedWindow) title = windowTitle(capturedWindow);
        capture.saveToFile(nextCapturePath(settings, capturedWindow ? &title : nullptr), settings.m_fileType);
    }
    if (settings.m_copyToClipboard) capture.copyToClipboard(owner);
}
