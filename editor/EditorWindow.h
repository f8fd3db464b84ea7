#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "../capture/Picture.h"
#include "../system/WindowClass.h"
#include "EditorToolbar.h"
#include "Markup.h"

// The editor: a window of its own that shows a picture at its real pixels, with the tools to mark
// it up, and hands the result to the capture pipeline's delivery. One picture at a time; what it
// holds (the picture as captured, the composed one and the shapes) goes when it closes.
class EditorWindow {
public:
    struct Outlet {
        // Ctrl+S and Enter: the result goes out as a capture of its own.
        std::function<void(Picture)> deliver;
        // Ctrl+C: the clipboard's owner.
        HWND clipboardOwner = nullptr;
    };

    explicit EditorWindow(Outlet outlet);
    ~EditorWindow();
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    // Opens the picture on the monitor that holds `where`; frontBefore gets the foreground back
    // when the editor closes. While one is open, brings that one forward instead (and drops this
    // picture). False, after telling the user, when memory is short.
    bool open(Raster picture, unsigned dpi, POINT where, HWND frontBefore);
    bool isOpen() const { return m_window != nullptr; }
    HWND window() const { return m_window; }
    void bringToFront() const;

private:
    friend class WindowClass<EditorWindow>;
    LRESULT onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    enum class Drag { None, Draw, Move, Crop };
    struct Typing {
        std::optional<size_t> shape;
        int x = 0, y = 0;
        std::string text;
        size_t caret = 0;
    };

    void onCreate();
    void onNcDestroy();
    void paint();
    void paintPicture(HDC dc, const RECT& area);
    void paintOverlays(HDC dc);
    void onPress(POINT at);
    void onMove(POINT at);
    void onRelease(POINT at);
    void onKeyDown(WPARAM key);
    void onTypingKey(WPARAM key);
    void onChar(WPARAM character);
    void onWheel(WPARAM wParam, LPARAM lParam);
    void onScroll(int bar, WORD request);
    void onDpiChanged(UINT dpi, const RECT& suggested);
    bool onSetCursor(LPARAM lParam);

    void chooseButton(int button);
    void chooseTool(Tool tool);
    void undo();
    void redo();
    void step(bool (Markup::*take)());
    void deleteSelected();
    void startTyping(POINT picturePoint);
    void endTyping();
    void retype(std::string text, size_t caret);
    void resyncTyping();
    void copyResult();
    bool deliverResult();
    void askToClose();
    void close();
    void setZoom(double zoom, POINT around);
    void fitZoom();

    Shape newShape(Tool tool, POINT from, POINT to) const;
    POINT toPicture(POINT client) const;
    RECT toClient(const Box& box) const;
    RECT canvasRect() const;
    void fitClientTo(int width, int height, const RECT& work);
    void updateScrollBars();
    void showChanges();
    void invalidateBox(const Box& box);
    std::optional<Picture> result() const;

    Outlet m_outlet;
    WindowClass<EditorWindow> m_windowClass;
    HWND m_window = nullptr;
    HWND m_frontBefore = nullptr;
    std::unique_ptr<Markup> m_markup;
    unsigned m_pictureDpi = 96;
    UINT m_dpi = 96;
    EditorToolbar m_toolbar;
    Tool m_tool = Tool::Rectangle;
    int m_colour = 0;
    int m_width = 0;
    double m_zoom = 1.0;
    int m_scrollX = 0, m_scrollY = 0;
    Drag m_drag = Drag::None;
    POINT m_dragFrom{0, 0};
    POINT m_dragLast{0, 0};
    std::optional<Box> m_cropDraft;
    std::optional<size_t> m_selected;
    std::optional<Typing> m_typing;
};
