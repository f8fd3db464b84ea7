#pragma once
#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "../capture/CaptureRequest.h"
#include "../capture/Picture.h"
#include "../capture/SaveWorker.h"
#include "../capture/ScreenCapture.h"
#include "../editor/EditorWindow.h"
#include "CaptureExclusion.h"

class RegionSelector;
struct Settings;

// Every capture of the program, from its request to its outputs: the grab into a picture, the
// stages between (the editor, for the captures that ask for it), the clipboard copy on the window's thread and the file
// on the save worker. What it waits for (a window's repaint, the region selector gone from the screen, the delayed
// capture) it waits for on timers of the window, so the message loop stays free.
class CapturePipeline {
public:
    // Tells the user of a capture that was lost, wholly or in part; "" for one that worked.
    using Report = std::function<void(const std::string& lostNotice)>;

    // window: the clipboard owner and the timers' window; savedMessage is posted to it as each save
    // ends (then onSaved). Each picture waiting for its save counts against the bound.
    CapturePipeline(HWND window, UINT savedMessage, Settings& settings, RegionSelector& regionSelector,
                    const CaptureExclusion& exclusion, Report report);
    // Every save handed to the worker is done first.
    ~CapturePipeline();
    CapturePipeline(const CapturePipeline&) = delete;
    CapturePipeline& operator=(const CapturePipeline&) = delete;

    void capture(const CaptureRequest& request);
    // The region selector, once a region capture still waiting for its tick has been taken.
    void startRegionPass();
    // The selector's message: the chosen region is taken from the live screen half a second later.
    void regionSelected();
    // The whole screen a few seconds from now; a second request meanwhile changes nothing.
    void captureScreenLater();
    // The region selector, then the editor with the region as the pass froze it; frontBefore gets
    // the foreground back when the editor closes. While an editor is open it comes forward instead.
    void editRegion(HWND frontBefore);
    // The clipboard's picture in the editor, on the monitor under the pointer.
    void editClipboard(HWND frontBefore);
    // The editor's window while it is open, else null.
    HWND editorWindow() const { return m_editor.window(); }

    // True when the timer was one of the pipeline's.
    bool onTimer(UINT_PTR id);
    void onSaved();
    // Waits until every picture handed to the worker is saved (the program's end, the session's).
    void finishSaves();

    // Pictures of very large screens: four at 7680 x 4320.
    static constexpr size_t kPendingSaveBytes = size_t(512) << 20;

private:
    void grabArea(const RECT* area);
    void captureWindow(HWND target);
    void grabSettledWindow();
    void captureChosenRegion();
    void openRegionPass();
    void finish(bool captured, Picture picture);
    void deliver(Picture picture);
    void editChosenRegion();
    void openEditor(Picture picture, POINT where);
    void tellEndOfSessionWhy();

    const HWND m_window;
    Settings& m_settings;
    RegionSelector& m_regionSelector;
    const CaptureExclusion& m_exclusion;
    Report m_report;
    // A window brought in front, given its moment to repaint before it is copied off the screen.
    struct SettlingWindow {
        HWND window;
        WindowBroughtForward forward;
    };
    std::optional<SettlingWindow> m_settling;
    // The region capture's tick is pending; a pass asked for meanwhile opens after it.
    bool m_regionCapturePending = false;
    bool m_passAfterRegionCapture = false;
    bool m_screenLaterPending = false;
    bool m_blockingShutdown = false;
    // The open pass was asked for by editRegion: its region goes to the editor.
    bool m_passForEditor = false;
    HWND m_frontBeforeEditor = nullptr;
    SaveWorker m_saves;
    // Last: it delivers through the worker above, and goes first.
    EditorWindow m_editor;
};
