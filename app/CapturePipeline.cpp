#include "CapturePipeline.h"

#include <utility>

#include "../capture/OutputPipeline.h"
#include "../editor/ClipboardPicture.h"
#include "../editor/PictureRaster.h"
#include "../resources/Texts.h"
#include "../selectors/RegionSelector.h"
#include "../settings/PicturesFolder.h"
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

// An empty folder means the user's Pictures folder: the current directory is often the program's
// own folder (a shortcut's), which a user cannot write.
OutputOptions deliveryOptions(const Settings& settings) {
    OutputOptions options = outputOptionsOf(settings);
    if (options.save && options.folder.empty()) options.folder = picturesFolder();
    return options;
}

std::string noticeOf(const Delivery& delivery) {
    const LostCaptureTexts texts{loadText(IDS_SAVE_FAILED), loadText(IDS_CAPTURE_IN_CLIPBOARD),
                                 loadText(IDS_COPY_FAILED), loadText(IDS_SAVED_AS)};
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
                                 const CaptureExclusion& exclusion, Report report)
    : m_window(window),
      m_settings(settings),
      m_regionSelector(regionSelector),
      m_exclusion(exclusion),
      m_report(std::move(report)),
      m_saves(window, savedMessage, kPendingSaveBytes),
      m_editor(EditorWindow::Outlet{[this](Picture picture) { deliver(std::move(picture)); }, window}) {}

CapturePipeline::~CapturePipeline() { finishSaves(); }

void CapturePipeline::capture(const CaptureRequest& request) {
    switch (request.kind) {
        case CaptureRequest::Kind::WholeScreen: grabArea(nullptr); break;
        case CaptureRequest::Kind::MonitorUnderPointer: {
            RECT monitor;
            if (monitorUnderPointer(monitor)) grabArea(&monitor);
            break;
        }
        case CaptureRequest::Kind::Window: captureWindow(request.window); break;
        case CaptureRequest::Kind::Area: grabArea(&request.area); break;
        case CaptureRequest::Kind::LastRegion: {
            // Without a region to take (none chosen yet, or none of it left on the screen) the user
            // drags one out, which is then kept for the next time.
            const RECT part = m_settings.m_lastRegion ? onScreenPart(*m_settings.m_lastRegion) : RECT{0, 0, 0, 0};
            if (IsRectEmpty(&part)) startRegionPass();
            else grabArea(&part);
            break;
        }
    }
}

// While a region pass is open, the screen is what the pass froze: its band, magnifier and text are
// Kelvora's own and no part of any capture.
void CapturePipeline::grabArea(const RECT* area) {
    ScreenCapture capture;
    RECT frozenArea, part;
    bool captured;
    if (const HDC frozen = m_regionSelector.frozenPicture(frozenArea)) {
        if (!area || !IntersectRect(&part, area, &frozenArea)) part = area ? RECT{0, 0, 0, 0} : frozenArea;
        captured = capture.captureFrom(frozen, POINT{frozenArea.left, frozenArea.top}, part);
    } else {
        captured = m_exclusion.grabWithout([&] { return capture.captureScreen(area); });
    }
    finish(captured, capture.takePicture());
}

// PrintWindow waits for the window to paint itself: a hung window would stall the program. The
// screen still shows what the user sees of it, and there the button may lie over it. A window
// behind others is brought forward and copied once it has had its moment to repaint.
void CapturePipeline::captureWindow(HWND target) {
    if (m_settling) grabSettledWindow();  // one still waiting is taken as it is now
    // The window in front is the region pass itself: what it shows of the screen is taken.
    RECT frozenArea;
    if (m_regionSelector.frozenPicture(frozenArea)) {
        grabArea(nullptr);
        return;
    }
    ScreenCapture capture;
    const bool print = m_settings.m_usePrintWindow && !IsHungAppWindow(target);
    if (print && m_exclusion.grabWithout([&] { return capture.printWindowCapture(target); })) {
        Picture picture = capture.takePicture();
        picture.setWindowTitle(windowTitle(target));
        finish(true, std::move(picture));
        return;
    }
    WindowBroughtForward forward(target);
    m_settling = SettlingWindow{target, std::move(forward)};
    if (m_settling->forward.moved()) SetTimer(m_window, IDT_WINDOW_SETTLE, WINDOW_SETTLE_MS, nullptr);
    else grabSettledWindow();
}

void CapturePipeline::grabSettledWindow() {
    KillTimer(m_window, IDT_WINDOW_SETTLE);
    if (!m_settling) return;
    SettlingWindow settling = std::move(*m_settling);
    m_settling.reset();
    ScreenCapture capture;
    const bool captured = m_exclusion.grabWithout([&] { return capture.screenWindowCapture(settling.window); });
    settling.forward.putBack();
    Picture picture = capture.takePicture();
    picture.setWindowTitle(windowTitle(settling.window));
    finish(captured, std::move(picture));
}

// A region capture still waiting for its tick would take the new pass's frozen picture and band:
// the pass opens once it has been taken.
void CapturePipeline::startRegionPass() {
    m_passForEditor = false;
    if (m_regionCapturePending) m_passAfterRegionCapture = true;
    else openRegionPass();
}

void CapturePipeline::openRegionPass() {
    // The frozen picture is a grab of the screen too.
    const bool started = m_exclusion.grabWithout([&] { return m_regionSelector.start(m_window, WM_REGION_SELECTED); });
    // Without memory for the frozen picture (or a window for it) the region the user wanted is lost.
    if (!started) m_report(loadText(IDS_CAPTURE_FAILED));
}

// The selector has been gone from the screen for a moment by the tick: the region comes from the
// live screen. A second choice meanwhile restarts the wait and is the one taken.
void CapturePipeline::regionSelected() {
    rememberRegion(m_regionSelector.selection(), m_settings);
    if (std::exchange(m_passForEditor, false)) {
        editChosenRegion();
        return;
    }
    SetTimer(m_window, IDT_REGION_CAPTURE, REGION_CAPTURE_DELAY_MS, nullptr);
    m_regionCapturePending = true;
}

void CapturePipeline::captureChosenRegion() {
    // Killed first: a second tick must not capture the same region again.
    KillTimer(m_window, IDT_REGION_CAPTURE);
    if (!m_regionCapturePending) return;
    m_regionCapturePending = false;
    const RECT selection = m_regionSelector.selection();
    grabArea(&selection);
    if (m_passAfterRegionCapture) {
        m_passAfterRegionCapture = false;
        openRegionPass();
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
        m_report(loadText(IDS_CAPTURE_FAILED));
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

bool CapturePipeline::onTimer(UINT_PTR id) {
    switch (id) {
        case IDT_REGION_CAPTURE: captureChosenRegion(); return true;
        case IDT_WINDOW_SETTLE: grabSettledWindow(); return true;
        case IDT_SCREEN_LATER:
            KillTimer(m_window, IDT_SCREEN_LATER);
            m_screenLaterPending = false;
            grabArea(nullptr);
            return true;
        default: return false;
    }
}

// A capture that is lost, wholly or in part, is never silent: the user would believe it was taken.
// An empty region holds nothing to capture and tells nothing.
void CapturePipeline::finish(bool captured, Picture picture) {
    if (!captured) {
        m_report(loadText(IDS_CAPTURE_FAILED));
        return;
    }
    if (picture.empty()) return;
    deliver(std::move(picture));
}

// The clipboard at once (it belongs to the window's thread), the file on the worker; the outcome is
// told once both are known.
void CapturePipeline::deliver(Picture picture) {
    const OutputOptions options = deliveryOptions(m_settings);
    Delivery delivery;
    copyPicture(m_window, options, picture, delivery);
    if (!options.save) {
        m_report(noticeOf(delivery));
        return;
    }
    m_saves.submit(SaveWorker::Job{std::move(picture), options, delivery});
    tellEndOfSessionWhy();
}

void CapturePipeline::onSaved() {
    for (const Delivery& delivery : m_saves.takeFinished()) m_report(noticeOf(delivery));
    tellEndOfSessionWhy();
}

void CapturePipeline::finishSaves() { m_saves.finishAll(); }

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
