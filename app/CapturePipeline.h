#pragma once
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../capture/CaptureRequest.h"
#include "../capture/Picture.h"
#include "../capture/SaveWorker.h"
#include "../capture/ScreenCapture.h"
#include "../editor/EditorWindow.h"
#include "AfterMenuQueue.h"
#include "CaptureExclusion.h"

class RegionSelector;
struct Settings;

// Every capture of the program, from its request to its outputs: the grab into a picture, the
// stages between (the editor, for the captures that ask for it), the clipboard copy on the window's thread and the file
// on the save worker. What it waits for (a window's repaint, the region selector gone from the screen, the delayed
// capture) it waits for on timers of the window, so the message loop stays free.
class CapturePipeline {
public:
    // Tells the user of a capture that was lost, wholly or in part ("" for one that worked), and
    // names the file it was saved to ("" when none was written).
    using Report = std::function<void(const std::string& lostNotice, const std::string& savedFile)>;
    // Why a request with a ticket got no picture; None when it did.
    enum class Missed { None, NoWindow, RegionCancelled, NoRegion, CaptureFailed, Empty };
    // What became of a request with a ticket: told once, instead of the report.
    using Answer = std::function<void(unsigned long ticket, Missed missed, const Delivery& delivery)>;

    // window: the clipboard owner and the timers' window; savedMessage is posted to it as each save
    // ends (then onSaved). Each picture waiting for its save counts against the bound. A region
    // whose tick comes while the tray menu is open waits in afterMenu until the menu has gone.
    CapturePipeline(HWND window, UINT savedMessage, Settings& settings, RegionSelector& regionSelector,
                    const CaptureExclusion& exclusion, AfterMenuQueue& afterMenu, Report report, Answer answer = {});
    // Every save handed to the worker is done first.
    ~CapturePipeline();
    CapturePipeline(const CapturePipeline&) = delete;
    CapturePipeline& operator=(const CapturePipeline&) = delete;

    void capture(const CaptureRequest& request);
    // The region selector, once a region capture still waiting for its tick has been taken.
    void startRegionPass();
    // The selector's message: the chosen region is taken from the live screen half a second later.
    void regionSelected();
    // The selector's message after Escape: those who wait for the pass hear that nothing was taken.
    void regionPassCancelled();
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
    // Waits until every picture handed to the worker is saved (the program's end, the session's);
    // those who wait for one of them hear of it then, as no message of the worker is handled any more.
    void finishSaves();

    // Pictures of very large screens: four at 7680 x 4320.
    static constexpr size_t kPendingSaveBytes = size_t(512) << 20;

private:
    // Where a picture goes and who waits for it (CaptureRequest's output and ticket).
    struct Order {
        std::optional<OutputOptions> output;
        unsigned long ticket = 0;
        std::optional<bool> withPointer;
    };
    // A region pass serves each order once; the program's own (ticket 0) once in all.
    static void addOrder(std::vector<Order>& orders, Order order);

    void captureNow(const CaptureRequest& request, const Order& order);
    bool pointerWanted(const Order& order) const;
    void grabArea(const RECT* area, const Order& order);
    void captureWindow(HWND target, const Order& order);
    void grabSettledWindow();
    void startRegionPass(Order order);
    void captureChosenRegion();
    void openRegionPass(std::vector<Order> orders);
    void captureDelayed();
    void scheduleDelayed();
    void finish(bool captured, Picture picture, const Order& order);
    void missed(const Order& order, Missed why);
    void deliver(Picture picture, const Order& order);
    void conclude(const Delivery& delivery);
    void editChosenRegion();
    void openEditor(Picture picture, POINT where);
    void tellEndOfSessionWhy();

    const HWND m_window;
    Settings& m_settings;
    RegionSelector& m_regionSelector;
    const CaptureExclusion& m_exclusion;
    AfterMenuQueue& m_afterMenu;
    Report m_report;
    Answer m_answer;
    // A window brought in front, given its moment to repaint before it is copied off the screen.
    struct SettlingWindow {
        HWND window;
        WindowBroughtForward forward;
        Order order;
    };
    std::optional<SettlingWindow> m_settling;
    // Those the open region pass will serve.
    std::vector<Order> m_passOrders;
    // The region capture's tick is pending, for these; a pass asked for meanwhile opens after it,
    // for those.
    bool m_regionCapturePending = false;
    std::vector<Order> m_regionCaptureOrders;
    std::vector<Order> m_ordersAfterRegionCapture;
    // Requests taken once their delay has passed (GetTickCount), each on its own.
    struct Delayed {
        DWORD due;
        CaptureRequest request;
    };
    std::vector<Delayed> m_delayed;
    bool m_screenLaterPending = false;
    bool m_blockingShutdown = false;
    // The open pass was asked for by editRegion: its region goes to the editor.
    bool m_passForEditor = false;
    HWND m_frontBeforeEditor = nullptr;
    SaveWorker m_saves;
    // Last: it delivers through the worker above, and goes first.
    EditorWindow m_editor;
};
