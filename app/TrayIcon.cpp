#include "TrayIcon.h"

#include <cstddef>
#include <utility>

#include "../system/WindowDpi.h"
#include "Messages.h"

namespace {
// NOTIFYICONDATAA up to, not including, guidItem: the size the shell is told.
constexpr DWORD kRecordSize = NOTIFYICONDATAA_V2_SIZE;
static_assert(offsetof(NOTIFYICONDATAA, guidItem) == 488, "shell record layout");
static_assert(kRecordSize == 488, "shell record size");

constexpr UINT kBalloonTimeoutMs = 10000;
constexpr size_t kMaxTip = sizeof NOTIFYICONDATAA::szTip - 1;
}  // namespace

TrayIcon::TrayIcon(HWND window, std::uint32_t id, std::uint16_t iconResource, const char* tip)
    : m_window(window), m_id(id), m_tip(std::string(tip).substr(0, kMaxTip)) {
    if (iconResource != m_iconId) loadIcon(iconResource, dpiOfWindow(window));
}

// The tray shows a small icon, as large as the DPI asks, so the shell need not scale it; a failed
// first load leaves an empty icon, and the add goes ahead; a failed reload keeps the icon there is.
void TrayIcon::loadIcon(std::uint16_t iconResource, unsigned dpi) {
    const int size = systemMetricForDpi(SM_CXSMICON, dpi);
    IconHandle loaded(static_cast<HICON>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(iconResource), IMAGE_ICON, size, size, 0)));
    if (loaded || !m_icon) m_icon = std::move(loaded);
    m_pendingFlags |= NIF_ICON;
    m_iconId = iconResource;
}

void TrayIcon::loadForDpi(unsigned dpi) { loadIcon(m_iconId, dpi); }

bool TrayIcon::updateIcon() {
    NOTIFYICONDATAA record;
    fillNotifyData(record);
    record.uFlags = NIF_ICON;
    return Shell_NotifyIconA(NIM_MODIFY, &record) != FALSE;
}

TrayIcon::~TrayIcon() { remove(); }

void TrayIcon::fillNotifyData(NOTIFYICONDATAA& record) const {
    record = NOTIFYICONDATAA{};
    record.cbSize = kRecordSize;
    record.hWnd = m_window;
    record.uID = m_id;
    record.uFlags = m_pendingFlags | NIF_MESSAGE | NIF_ICON | NIF_TIP;
    record.uCallbackMessage = WM_TRAY_NOTIFY;
    record.hIcon = m_icon.get();
    // lstrcpynA cuts to the shell's field sizes and always terminates.
    lstrcpynA(record.szTip, m_tip.c_str(), sizeof record.szTip);
    lstrcpynA(record.szInfo, m_balloonText.c_str(), sizeof record.szInfo);
    record.uTimeout = kBalloonTimeoutMs;
    lstrcpynA(record.szInfoTitle, m_balloonTitle.c_str(), sizeof record.szInfoTitle);
    record.dwInfoFlags = m_balloonFlags;
}

bool TrayIcon::add() {
    NOTIFYICONDATAA record;
    fillNotifyData(record);
    m_pendingFlags = 0;
    return Shell_NotifyIconA(NIM_ADD, &record) != FALSE;
}

bool TrayIcon::showBalloon(const std::string& title, const std::string& text, std::uint32_t iconFlags) {
    m_balloonTitle = title;
    m_balloonText = text;
    m_balloonFlags = iconFlags;
    NOTIFYICONDATAA record;
    fillNotifyData(record);
    // Only the balloon changes; a later add after a new taskbar does not show it again.
    record.uFlags = NIF_INFO;
    return Shell_NotifyIconA(NIM_MODIFY, &record) != FALSE;
}

bool TrayIcon::setTip(const std::string& tip) {
    const std::string cut = tip.substr(0, kMaxTip);
    if (cut == m_tip) return true;
    m_tip = cut;
    NOTIFYICONDATAA record;
    fillNotifyData(record);
    record.uFlags = NIF_TIP;
    return Shell_NotifyIconA(NIM_MODIFY, &record) != FALSE;
}

bool TrayIcon::remove() {
    // The shell finds the icon by window and id alone.
    NOTIFYICONDATAA record{};
    record.cbSize = kRecordSize;
    record.hWnd = m_window;
    record.uID = m_id;
    return Shell_NotifyIconA(NIM_DELETE, &record) != FALSE;
}
