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

Delivery deliverCapture(HWND owner, HWND capturedWindow, const Settings& settings, ScreenCapture& capture) {
    Delivery delivery;
    if (settings.m_saveToFile) {
        std::string title;
        if (capturedWindow) title = windowTitle(capturedWindow);
        const std::string* stemTitle = capturedWindow ? &title : nullptr;
        delivery.saveAsked = true;
        delivery.path = nextCapturePath(settings, stemTitle);
        // Another program may take the name while the file is written: the next free number then.
        delivery.saved = capture.saveToFile(delivery.path, settings.m_fileType,
                                            [&] { return nextCapturePath(settings, stemTitle); }, &delivery.path);
    }
    if (settings.m_copyToClipboard) {
        delivery.copyAsked = true;
        delivery.copied = capture.copyToClipboard(owner);
    }
    return delivery;
}
