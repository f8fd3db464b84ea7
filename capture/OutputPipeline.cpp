/*
 * Delivers one capture to the file first and then to the clipboard, noting for each what was asked
 * and what came of it; a failed save does not keep the copy from being tried.
 */
#include "OutputPipeline.h"

#include <vector>

#include "FileNaming.h"
#include "OutputOptions.h"
#include "ScreenCapture.h"

std::string windowTitle(HWND window) {
    const int length = GetWindowTextLengthA(window);
    if (length <= 0) return std::string();
    // One more than the length for the terminator; zero-filled, so a failed read gives an empty
    // title.
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(window, buffer.data(), length + 1);
    return std::string(buffer.data());
}

Delivery deliverCapture(HWND owner, HWND capturedWindow, const OutputOptions& options, ScreenCapture& capture) {
    Delivery delivery;
    if (options.save) {
        std::string title;
        if (capturedWindow) title = windowTitle(capturedWindow);
        // Null means no window was captured, which stays distinct from a window whose title is
        // empty.
        const std::string* stemTitle = capturedWindow ? &title : nullptr;
        delivery.saveAsked = true;
        delivery.path = nextCapturePath(options, stemTitle);
        // Another program may take the name while the file is written: the next free number then.
        delivery.saved = capture.saveToFile(
            delivery.path, options.format, [&] { return nextCapturePath(options, stemTitle); }, &delivery.path);
    }
    if (options.copy) {
        delivery.copyAsked = true;
        delivery.copied = capture.copyToClipboard(owner);
    }
    return delivery;
}
