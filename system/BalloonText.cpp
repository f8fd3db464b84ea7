#include "BalloonText.h"

std::string cutToBalloon(std::string text) {
    if (text.size() > kBalloonChars) text = text.substr(0, kBalloonChars - 3) + "...";
    return text;
}
