#include "OutputPipeline.h"

#include <vector>

#include "../system/SystemMessage.h"
#include "FileNaming.h"
#include "OutputOptions.h"
#include "Picture.h"
#include "ScreenCapture.h"

std::string windowTitle(HWND window) {
    const int length = GetWindowTextLengthA(window);
    if (length <= 0) return std::string();
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(window, buffer.data(), length + 1);
    return std::string(buffer.data());
}

void savePicture(const OutputOptions& options, Picture& picture, Delivery& delivery) {
    if (!options.save) return;
    const std::string* stemTitle = picture.windowTitle() ? &*picture.windowTitle() : nullptr;
    delivery.saveAsked = true;
    delivery.path = nextCapturePath(options, stemTitle);
    // Another program may take the name while the file is written: the next free number then.
    const std::string placed =
        picture.saveToFile(delivery.path, options.format, [&] { return nextCapturePath(options, stemTitle); });
    delivery.saved = !placed.empty();
    if (delivery.saved) delivery.path = placed;
    else delivery.saveReason = systemMessage(lastSaveError());
}

void copyPicture(HWND owner, const OutputOptions& options, Picture& picture, Delivery& delivery) {
    if (!options.copy) return;
    delivery.copyAsked = true;
    delivery.copied = picture.copyToClipboard(owner);
}

Delivery deliverCapture(HWND owner, HWND capturedWindow, const OutputOptions& options, ScreenCapture& capture) {
    Picture& picture = capture.picture();
    if (capturedWindow) picture.setWindowTitle(windowTitle(capturedWindow));
    Delivery delivery;
    savePicture(options, picture, delivery);
    copyPicture(owner, options, picture, delivery);
    return delivery;
}
