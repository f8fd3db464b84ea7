#include "CapturePipeline.h"

#include <algorithm>
#include <utility>

#include "../capture/OutputPipeline.h"
#include "../editor/ClipboardPicture.h"
#include "../editor/PictureRaster.h"
#include "../resources/Texts.h"
#include "../selectors/RegionSelector.h"
#include "../settings/Settings.h"
#include "../system/SystemCalls.h"
#include "../system/VirtualScreen.h"
#include "Messages.h"
#include "OutputSettings.h"

namespace {

// A region with pixels in it is kept for capturing it again, across restarts too.
void rememberRegion(const RECT& selection, Settings& settings) {
    const ScreenRect region{selection.left, selection.top, selection.right, selection.bottom};
    if (!region.isEmpty()) settings.m_lastRegion = region;
}

// The part of the region that the screen still shows: a monitor may have gone since it was chosen.
RECT onScreenPart(const ScreenRect& region) {
    const RECT wanted{region.left, region.top, region.right, region.bottom};
    const RECT screen = virtualScreenRect();
    RECT part{0, 0, 0, 0};
    IntersectRect(&part, &wanted, &screen);
    return part;
}

// The whole monitor that holds the pointer, or the one nearest to it.
bool monitorUnderPointer(RECT& area) {
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoA(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &monitor)) return false;
    area = monitor.rcMonitor;
    return true;
}

OutputOptions deliveryOptions(const Settings& settings) {
    OutputOptions options = outputOptionsOf(settings);
    if (options.save) options.folder = captureFolderOf(settings);
    return options;
}

std::string noticeOf(const Delivery& delivery) {
    const LostCaptureTexts texts{loadText(IDS_SAVE_FAILED), loadText(IDS_CAPTURE_IN_CLIPBOARD),
                                 loadText(IDS_COPY_FAILED), loadText(IDS_SAVED_AS), loadText(IDS_SAVE_FAILED_REASON)};
    return lostCaptureNotice(delivery, texts);
}

std::wstring wide(const std::string& text) {
    std::wstring result(text.size(), L'\0');
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), &result[0], int(result.size()));
    result.resize(length > 0 ? size_t(length) : 0);
    return result;
}

}  // namespace

CapturePipeline::CapturePipeline(HWND window, UINT savedMessage, Settings& settings, RegionSelector& regionSelector,
                                 const CaptureExclusion& exclusion, AfterMenuQueue& afterMenu, Report report,
                                 Answer answer)
    : m_window(window),
      m_settings(settings),
      m_regionSelector(regionSelector),
      m_exclusion(exclusion),
      m_afterMenu(afterMenu),
      m_report(std::move(report)),
      m_answer(std::move(answer)),
      m_saves(window, savedMessage, kPendingSaveBytes),
      m_editor(EditorWindow::Outlet{[this](Picture picture) { deliver(std::move(picture), Order{}); }, window}) {}

CapturePipeline::~CapturePipeline() { finishSaves(); }

void CapturePipeline::addOrder(std::vector<Order>& orders, Order order) {
    if (!order.ticket)
        for (const Order& other : orders)
            if (!other.ticket) return;
    orders.push_back(std::move(order));
}

void CapturePipeline::capture(const CaptureRequest& request) {
    if (request.delayMs) {
        CaptureRequest later = request;
        later.delayMs = 0;
        m_delayed.push_back(Delayed{GetTickCount() + request.delayMs, std::move(later)});
        scheduleDelayed();
        return;
    }
    captureNow(request, Order{request.output, request.ticket, request.withPointer});
}

bool CapturePipeline::pointerWanted(const Order& order) const {
    return order.withPointer.value_or(m_settings.m_captureCursor);
}

void CapturePipeline::captureNow(const CaptureRequest& request, const Order& order) {
    switch (request.kind) {
        case CaptureRequest::Kind::WholeScreen: grabArea(nullptr, order); break;
        case CaptureRequest::Kind::MonitorUnderPointer: {
            RECT monitor;
            if (monitorUnderPointer(monitor)) grabArea(&monitor, order);
            else missed(order, Missed::CaptureFailed);
            break;
        }
        case CaptureRequest::Kind::Window: captureWindow(request.window, order); break;
        case CaptureRequest::Kind::WindowInFront: {
            const HWND front = GetForegroundWindow();
            if (front) captureWindow(front, order);
            else missed(order, Missed::NoWindow);
            break;
        }
        case CaptureRequest::Kind::Area: grabArea(&request.area, order); break;
        case CaptureRequest::Kind::LastRegion: {
            // Without a region to take (none chosen yet, or none of it left on the screen) the user
            // drags one out, which is then kept for the next time; a script cannot, and is told.
            const RECT part = m_settings.m_lastRegion ? onScreenPart(*m_settings.m_lastRegion) : RECT{0, 0, 0, 0};
            if (!IsRectEmpty(&part)) grabArea(&part, order);
            else if (order.ticket) missed(order, Missed::NoRegion);
            else startRegionPass(order);
            break;
        }
        case CaptureRequest::Kind::Region: startRegionPass(order); break;
    }
}

// While a region pass is open, the screen is what the pass froze: its band, magnifier and text are
// Kelvora's own and no part of any capture.
void CapturePipeline::grabArea(const RECT* area, const Order& order) {
    ScreenCapture capture;
    RECT frozenArea, part;
    bool captured;
    if (const HDC frozen = m_regionSelector.frozenPicture(frozenArea)) {
        if (!area || !IntersectRect(&part, area, &frozenArea)) part = area ? RECT{0, 0, 0, 0} : frozenArea;
        captured = capture.captureFrom(frozen, POINT{frozenArea.left, frozenArea.top}, part);
    } else {
        capture.includePointer(pointerWanted(order));
        captured = m_exclusion.grabWithout([&] { return capture.captureScreen(area); });
    }
    finish(captured, capture.takePicture(), order);
}

// PrintWindow waits for the window to paint itself: a hung window would stall the program. The
// screen still shows what the user sees of it, and there the button may lie over it. A window
// behind others is brought forward and copied once it has had its moment to repaint.
void CapturePipeline::captureWindow(HWND target, const Order& order) {
    if (m_settling) grabSettledWindow();  // one still waiting is taken as it is now
    // The window in front is the region pass itself: what it shows of the screen is taken.
    RECT frozenArea;
    if (m_regionSelector.frozenPicture(frozenArea)) {
        grabArea(nullptr, order);
        return;
    }
    ScreenCapture capture;
    capture.includePointer(pointerWanted(order));
    const bool print = m_settings.m_usePrintWindow && !IsHungAppWindow(target);
    if (print && m_exclusion.grabWithout([&] { return capture.printWindowCapture(target); })) {
        Picture picture = capture.takePicture();
        picture.setWindowTitle(windowTitle(target));
        finish(true, std::move(picture), order);
        return;
    }
    WindowBroughtForward forward(target);
    m_settling = SettlingWindow{target, std::move(forward), order};
    if (m_settling->forward.moved()) SetTimer(m_window, IDT_WINDOW_SETTLE, WINDOW_SETTLE_MS, nullptr);
    else grabSettledWindow();
}

void CapturePipeline::grabSettledWindow() {
    KillTimer(m_window, IDT_WINDOW_SETTLE);
    if (!m_settling) return;
    SettlingWindow settling = std::move(*m_settling);
    m_settling.reset();
    ScreenCapture capture;
    capture.includePointer(pointerWanted(settling.order));
    const bool captured = m_exclusion.grabWithout([&] { return capture.screenWindowCapture(settling.window); });
    settling.forward.putBack();
    Picture picture = capture.takePicture();
    picture.setWindowTitle(windowTitle(settling.window));
    finish(captured, std::move(picture), settling.order);
}

void CapturePipeline::startRegionPass() {
    m_passForEditor = false;
    startRegionPass(Order{});
}

// A region capture still waiting for its tick would take the new pass's frozen picture and band:
// the pass opens once it has been taken.
void CapturePipeline::startRegionPass(Order order) {
    if (m_regionCapturePending) {
        addOrder(m_ordersAfterRegionCapture, std::move(order));
        return;
    }
    std::vector<Order> orders;
    orders.push_back(std::move(order));
    openRegionPass(std::move(orders));
}

// A pass open already serves the new orders too: it only comes forward.
void CapturePipeline::openRegionPass(std::vector<Order> orders) {
    RECT frozenArea;
    if (!m_regionSelector.frozenPicture(frozenArea)) m_passOrders.clear();
    for (Order& order : orders) addOrder(m_passOrders, std::move(order));
    // The frozen picture is a grab of the screen too.
    const bool started = m_exclusion.grabWithout(
        [&] { return m_regionSelector.start(m_window, WM_REGION_SELECTED, WM_SELECTOR_PASS, WM_REGION_CANCELLED); });
    // Without memory for the frozen picture (or a window for it) the region the user wanted is lost.
    if (started) return;
    const std::vector<Order> lost = std::move(m_passOrders);
    m_passOrders.clear();
    for (const Order& order : lost) missed(order, Missed::CaptureFailed);
}

// The selector has been gone from the screen for a moment by the tick: the region comes from the
// live screen. A second choice meanwhile restarts the wait and is the one taken.
void CapturePipeline::regionSelected() {
    rememberRegion(m_regionSelector.selection(), m_settings);
    const bool forEditor = std::exchange(m_passForEditor, false);
    if (forEditor) {
        editChosenRegion();
        // The program's own capture of this pass is the editor's; a script's still waits for its own.
        m_passOrders.erase(std::remove_if(m_passOrders.begin(), m_passOrders.end(),
                                          [](const Order& order) { return order.ticket == 0; }),
                           m_passOrders.end());
        if (m_passOrders.empty()) return;
    }
    for (Order& order : m_passOrders) addOrder(m_regionCaptureOrders, std::move(order));
    m_passOrders.clear();
    if (!forEditor && m_regionCaptureOrders.empty()) m_regionCaptureOrders.push_back(Order{});
    SetTimer(m_window, IDT_REGION_CAPTURE, REGION_CAPTURE_DELAY_MS, nullptr);
    m_regionCapturePending = true;
}

void CapturePipeline::regionPassCancelled() {
    m_passForEditor = false;
    const std::vector<Order> orders = std::move(m_passOrders);
    m_passOrders.clear();
    for (const Order& order : orders) missed(order, Missed::RegionCancelled);
}

void CapturePipeline::captureChosenRegion() {
    // Killed first: a second tick must not capture the same region again.
    KillTimer(m_window, IDT_REGION_CAPTURE);
    if (!m_regionCapturePending) return;
    // The tray menu opened over the region meanwhile: it would be in the picture.
    if (m_afterMenu.menuOpen()) {
        m_afterMenu.add([this] { captureChosenRegion(); });
        return;
    }
    m_regionCapturePending = false;
    const RECT selection = m_regionSelector.selection();
    const std::vector<Order> orders = std::move(m_regionCaptureOrders);
    m_regionCaptureOrders.clear();
    for (const Order& order : orders) grabArea(&selection, order);
    if (!m_ordersAfterRegionCapture.empty()) {
        std::vector<Order> next = std::move(m_ordersAfterRegionCapture);
        m_ordersAfterRegionCapture.clear();
        openRegionPass(std::move(next));
    }
}

void CapturePipeline::editRegion(HWND frontBefore) {
    if (m_editor.isOpen()) {
        m_editor.bringToFront();
        return;
    }
    startRegionPass();
    m_passForEditor = true;
    m_frontBeforeEditor = frontBefore;
}

// The editor shows the moment the user froze: the region comes from the pass's picture while the
// pass is still there, without waiting for the live screen.
void CapturePipeline::editChosenRegion() {
    const RECT selection = m_regionSelector.selection();
    RECT frozenArea, part;
    const HDC frozen = m_regionSelector.frozenPicture(frozenArea);
    if (!frozen || !IntersectRect(&part, &selection, &frozenArea)) return;  // an empty region holds nothing
    ScreenCapture capture;
    if (!capture.captureFrom(frozen, POINT{frozenArea.left, frozenArea.top}, part)) {
        m_report(loadText(IDS_CAPTURE_FAILED), std::string());
        return;
    }
    openEditor(capture.takePicture(), POINT{(part.left + part.right) / 2, (part.top + part.bottom) / 2});
}

void CapturePipeline::openEditor(Picture picture, POINT where) {
    const unsigned dpi = picture.dpi();
    std::optional<Raster> raster = rasterOf(picture);
    picture.drop();
    if (!raster) {
        MessageBoxA(nullptr, loadText(IDS_EDITOR_NO_MEMORY).c_str(), loadText(IDS_EDITOR_TITLE).c_str(),
                    MB_OK | MB_ICONWARNING);
        return;
    }
    m_editor.open(std::move(*raster), dpi, where, m_frontBeforeEditor);
}

void CapturePipeline::editClipboard(HWND frontBefore) {
    if (m_editor.isOpen()) {
        m_editor.bringToFront();
        return;
    }
    DibRefusal refusal = DibRefusal::NotAPicture;
    std::optional<DibPicture> picture = clipboardPicture(m_window, refusal);
    if (!picture) {
        const UINT text = refusal == DibRefusal::TooLarge ? IDS_EDITOR_TOO_LARGE : IDS_EDITOR_NO_PICTURE;
        MessageBoxA(nullptr, loadText(text).c_str(), loadText(IDS_EDITOR_TITLE).c_str(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    POINT pointer{0, 0};
    GetCursorPos(&pointer);
    m_editor.open(std::move(picture->raster), picture->dpi, pointer, frontBefore);
}

// The timer dies with the window, so an exit meanwhile captures nothing.
void CapturePipeline::captureScreenLater() {
    if (!m_screenLaterPending)
        m_screenLaterPending = SetTimer(m_window, IDT_SCREEN_LATER, SCREEN_LATER_DELAY_MS, nullptr) != 0;
}

// One timer for every delayed request: it fires when the earliest is due.
void CapturePipeline::scheduleDelayed() {
    if (m_delayed.empty()) {
        KillTimer(m_window, IDT_DELAYED_CAPTURE);
        return;
    }
    const DWORD now = GetTickCount();
    long wait = 0x7FFFFFFF;
    for (const Delayed& delayed : m_delayed) wait = std::min(wait, long(delayed.due - now));
    SetTimer(m_window, IDT_DELAYED_CAPTURE, UINT(std::max(wait, 0L)), nullptr);
}

void CapturePipeline::captureDelayed() {
    KillTimer(m_window, IDT_DELAYED_CAPTURE);
    const DWORD now = GetTickCount();
    std::vector<CaptureRequest> due;
    for (auto it = m_delayed.begin(); it != m_delayed.end();) {
        if (long(it->due - now) <= 0) {
            due.push_back(std::move(it->request));
            it = m_delayed.erase(it);
        } else {
            ++it;
        }
    }
    scheduleDelayed();
    for (const CaptureRequest& request : due)
        captureNow(request, Order{request.output, request.ticket, request.withPointer});
}

bool CapturePipeline::onTimer(UINT_PTR id) {
    switch (id) {
        case IDT_REGION_CAPTURE: captureChosenRegion(); return true;
        case IDT_WINDOW_SETTLE: grabSettledWindow(); return true;
        case IDT_SCREEN_LATER:
            KillTimer(m_window, IDT_SCREEN_LATER);
            m_screenLaterPending = false;
            grabArea(nullptr, Order{});
            return true;
        case IDT_DELAYED_CAPTURE: captureDelayed(); return true;
        default: return false;
    }
}

// A capture that is lost, wholly or in part, is never silent: the user would believe it was taken.
// An empty region holds nothing to capture and tells nothing, except to a script that waits.
void CapturePipeline::finish(bool captured, Picture picture, const Order& order) {
    if (!captured) missed(order, Missed::CaptureFailed);
    else if (picture.empty()) missed(order, Missed::Empty);
    else deliver(std::move(picture), order);
}

void CapturePipeline::missed(const Order& order, Missed why) {
    if (order.ticket) {
        if (m_answer) m_answer(order.ticket, why, Delivery{});
        return;
    }
    if (why == Missed::CaptureFailed || why == Missed::NoWindow) m_report(loadText(IDS_CAPTURE_FAILED), std::string());
}

// The clipboard at once (it belongs to the window's thread), the file on the worker; the outcome is
// told once both are known.
void CapturePipeline::deliver(Picture picture, const Order& order) {
    const OutputOptions options = order.output ? *order.output : deliveryOptions(m_settings);
    Delivery delivery;
    delivery.ticket = order.ticket;
    copyPicture(m_window, options, picture, delivery);
    if (!options.save) {
        conclude(delivery);
        return;
    }
    m_saves.submit(SaveWorker::Job{std::move(picture), options, delivery});
    tellEndOfSessionWhy();
}

void CapturePipeline::conclude(const Delivery& delivery) {
    if (!delivery.ticket) m_report(noticeOf(delivery), delivery.saved ? delivery.path : std::string());
    else if (m_answer) m_answer(delivery.ticket, Missed::None, delivery);
}

void CapturePipeline::onSaved() {
    for (const Delivery& delivery : m_saves.takeFinished()) conclude(delivery);
    tellEndOfSessionWhy();
}

void CapturePipeline::finishSaves() {
    m_saves.finishAll();
    for (const Delivery& delivery : m_saves.takeFinished())
        if (delivery.ticket) conclude(delivery);
}

// While captures are still being saved, Windows shows why the end of the session waits.
void CapturePipeline::tellEndOfSessionWhy() {
    const bool saving = m_saves.pending() > 0;
    if (saving == m_blockingShutdown) return;
    m_blockingShutdown = saving;
    const SystemCalls& calls = systemCalls();
    if (saving && calls.shutdownBlockReasonCreate)
        calls.shutdownBlockReasonCreate(m_window, wide(loadText(IDS_SAVES_IN_FLIGHT)).c_str());
    if (!saving && calls.shutdownBlockReasonDestroy) calls.shutdownBlockReasonDestroy(m_window);
}
