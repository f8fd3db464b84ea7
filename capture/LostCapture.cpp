#include "LostCapture.h"

#include "../system/BalloonText.h"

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
