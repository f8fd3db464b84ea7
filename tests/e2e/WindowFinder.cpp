/*
 * Collects the handles of windows that pass a query by letting the system enumerate them and
 * testing each one in a callback. findWindows puts the query and an empty list in a Search and
 * passes its address through the LPARAM. findWindow and countWindows both run that full walk and
 * reduce its list.
 */
#include "WindowFinder.h"

#include <cstring>

namespace {
struct Search {
    const WindowQuery& query;
    std::vector<HWND> found;
};

bool matches(const WindowQuery& query, HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != query.processId || (query.visibleOnly && !IsWindowVisible(window))) return false;
    if (query.owner && GetWindow(window, GW_OWNER) != query.owner) return false;
    char text[256];
    // GetClassNameA returns 0 when it fails, as for a window destroyed meanwhile, and that counts
    // as no match.
    if (query.className && (!GetClassNameA(window, text, sizeof text) || std::strcmp(text, query.className) != 0))
        return false;
    if (query.title) {
        GetWindowTextA(window, text, sizeof text);
        if (std::strcmp(text, query.title) != 0) return false;
    }
    // Zero style bits let every window pass; WS_POPUP | WS_DISABLED needs both set.
    return (GetWindowLongA(window, GWL_STYLE) & query.styleBits) == query.styleBits;
}

BOOL CALLBACK noteWindow(HWND window, LPARAM param) {
    auto& search = *reinterpret_cast<Search*>(param);
    if (matches(search.query, window)) search.found.push_back(window);
    return TRUE;
}

// EnumChildWindows reaches every descendant, so it starts from the top-level windows only.
BOOL CALLBACK noteTopLevel(HWND window, LPARAM param) {
    noteWindow(window, param);
    if (reinterpret_cast<Search*>(param)->query.withChildren) EnumChildWindows(window, noteWindow, param);
    return TRUE;
}
}  // namespace

std::vector<HWND> findWindows(const WindowQuery& query) {
    Search search{query, {}};
    // A given parent takes precedence, and withChildren then plays no part.
    if (query.parent) EnumChildWindows(query.parent, noteWindow, reinterpret_cast<LPARAM>(&search));
    else EnumWindows(noteTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND findWindow(const WindowQuery& query) {
    const std::vector<HWND> found = findWindows(query);
    return found.empty() ? nullptr : found.front();
}

int countWindows(const WindowQuery& query) { return static_cast<int>(findWindows(query).size()); }
