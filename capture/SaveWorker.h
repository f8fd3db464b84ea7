#pragma once
#include <windows.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "LostCapture.h"
#include "OutputOptions.h"
#include "Picture.h"

// Writes pictures to their numbered files on a thread of its own, so that an encode and a write of
// seconds never hold the message loop. One after another, in the order they were handed in: each
// name is found once the file before it is in place, so the numbers stay gapless and unique,
// also when the folder or the base name changed between two captures.
class SaveWorker {
public:
    struct Job {
        Picture picture;
        OutputOptions options;
        Delivery delivery;  // the clipboard half, done already on the window's thread
    };

    // doneMessage is posted to the window after each save (wParam 0, lParam 0). boundBytes: the
    // pixels that may wait to be saved before a new picture waits for room.
    SaveWorker(HWND window, UINT doneMessage, size_t boundBytes);
    // Saves what was handed in first: a capture the user took is never dropped at the end.
    ~SaveWorker();
    SaveWorker(const SaveWorker&) = delete;
    SaveWorker& operator=(const SaveWorker&) = delete;

    // Past the bound this waits, before it returns, until the saves ahead have made room for the
    // picture (one picture alone always fits).
    void submit(Job job);
    // What the saves done since the last call gave, in their order.
    std::vector<Delivery> takeFinished();
    // Saves handed in and not yet done.
    size_t pending() const;
    // Waits until every save handed in is done.
    void finishAll();

private:
    void run();

    const HWND m_window;
    const UINT m_doneMessage;
    const size_t m_boundBytes;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    size_t m_pendingBytes = 0;
    size_t m_pending = 0;  // queued and the one being written
    std::vector<Delivery> m_finished;
    bool m_stopping = false;
    std::thread m_thread;
};
