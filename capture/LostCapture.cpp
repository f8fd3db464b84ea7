/*
 * Words the warning around the output that failed, a failed save before a failed copy, and adds a
 * second line on the other output when that was asked for too.
 */
#include "LostCapture.h"

namespace {

// The shell's balloon holds 255 characters.
constexpr size_t kMaxNotice = 255;

std::string cutToBalloon(std::string notice) {
    // A notice of 300 characters keeps its first 252 and gains three dots, 255 in all.
    if (notice.size() > kMaxNotice) notice = notice.substr(0, kMaxNotice - 3) + "...";
    return notice;
}

}  // namespace

std::string lostCaptureNotice(const Delivery& delivery, const LostCaptureTexts& texts) {
    const bool saveFailed = delivery.saveAsked && !delivery.saved;
    const bool copyFailed = delivery.copyAsked && !delivery.copied;
    std::string notice;
    if (saveFailed) {
        notice = texts.saveFailed + delivery.path;
        if (delivery.copyAsked) notice += "\n" + (copyFailed ? texts.copyFailed : texts.inClipboard);
    } else if (copyFailed) {
        notice = texts.copyFailed;
        if (delivery.saveAsked) notice += "\n" + texts.savedAs + delivery.path;
    }
    return cutToBalloon(notice);
}
