#include "OutputPipeline.h"

#include <vector>

#include "../system/SystemMessage.h"
#include "FileNaming.h"
#include "FileSystem.h"
#include "OutputOptions.h"
#include "Picture.h"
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

namespace {

// Written then moved to the name, as every save: never a half-written file under it, and a file
// that another call put there meanwhile stays unless it is to be replaced.
void saveExactly(const OutputOptions& options, Picture& picture, Delivery& delivery) {
    delivery.path = options.exactPath;
    const NextName noOther = [] { return std::string(); };
    const std::string placed =
        picture.saveToFile(delivery.path, options.format, options.overwrite ? NextName() : noOther);
    delivery.saved = !placed.empty();
    if (delivery.saved) delivery.path = placed;
    delivery.existed = !delivery.saved && !options.overwrite && nameTaken(delivery.path);
}

}  // namespace

void savePicture(const OutputOptions& options, Picture& picture, Delivery& delivery) {
    if (!options.save) return;
    delivery.saveAsked = true;
    if (!options.exactPath.empty()) {
        saveExactly(options, picture, delivery);
        return;
    }
    const std::string* stemTitle = picture.windowTitle() ? &*picture.windowTitle() : nullptr;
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
