#include "HotkeyNotice.h"

#include <windows.h>

#include <algorithm>

#include "../resources/Texts.h"
#include "../system/BalloonText.h"
#include "HotkeySlot.h"
#include "Messages.h"
#include "SnippingSwitch.h"

namespace {

std::string nameOf(const Settings& settings, int id) {
    const HotkeySlot* slot = hotkeySlot(id);
    return slot ? slot->nameIn(settings) : "";
}

// "Druck, Strg+Druck": the hotkeys of the ids, in their order.
std::string namesOf(const Settings& settings, const std::vector<int>& ids) {
    std::string names;
    for (size_t i = 0; i < ids.size(); ++i) names += (i ? ", " : "") + nameOf(settings, ids[i]);
    return names;
}

}  // namespace

std::string busyHotkeysNotice(const Settings& settings, const std::vector<int>& failedIds) {
    if (failedIds.empty()) return "";
    std::string notice = loadText(IDS_BUSY_HOTKEYS) + namesOf(settings, failedIds);
    const bool printFailed = std::find(failedIds.begin(), failedIds.end(), HOTKEY_PRINT) != failedIds.end();
    if (printFailed && snippingTakesPrint()) notice += loadText(IDS_SNIPPING_HOLDS_PRINT);
    return cutToBalloon(notice);
}

std::string takenHotkeysNotice(const Settings& settings, const std::vector<int>& takenIds) {
    if (takenIds.empty()) return "";
    return cutToBalloon(loadText(IDS_TAKEN_HOTKEYS) + namesOf(settings, takenIds));
}
