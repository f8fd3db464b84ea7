#include "LostCapture.h"

#include "../system/BalloonText.h"

namespace {

// The line that says why a save failed, the system's message in place of %1; empty when either is missing.
std::string reasonLine(const Delivery& delivery, const LostCaptureTexts& texts) {
    const size_t place = texts.saveReason.find("%1");
    if (delivery.saveReason.empty() || place == std::string::npos) return std::string();
    std::string line = texts.saveReason;
    return line.replace(place, 2, delivery.saveReason);
}

}  // namespace

// The reason follows the path, so the first line stays the one the tip takes.
std::string lostCaptureNotice(const Delivery& delivery, const LostCaptureTexts& texts) {
    const bool saveFailed = delivery.saveAsked && !delivery.saved;
    const bool copyFailed = delivery.copyAsked && !delivery.copied;
    std::string notice;
    if (saveFailed) {
        notice = texts.saveFailed + delivery.path;
        const std::string reason = reasonLine(delivery, texts);
        if (!reason.empty()) notice += "\n" + reason;
        if (delivery.copyAsked) notice += "\n" + (copyFailed ? texts.copyFailed : texts.inClipboard);
    } else if (copyFailed) {
        notice = texts.copyFailed;
        if (delivery.saveAsked) notice += "\n" + texts.savedAs + delivery.path;
    }
    return cutToBalloon(notice);
}
