#pragma once
#include <string>
#include <vector>

struct Settings;

// The German notice naming the hotkeys (by id) that could not be registered, with a hint when
// Windows' own setting likely holds Print; empty when nothing failed.
std::string busyHotkeysNotice(const Settings& settings, const std::vector<int>& failedIds);

// The German notice naming the hotkeys (by id) that were held elsewhere and are now taken after
// all; empty when none was.
std::string takenHotkeysNotice(const Settings& settings, const std::vector<int>& takenIds);
