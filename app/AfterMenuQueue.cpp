#include "AfterMenuQueue.h"

#include <utility>

AfterMenuQueue::~AfterMenuQueue() { KillTimer(m_window, m_timer); }

// The menu's own loop hands on the timer's ticks: the wait starts once it has closed.
void AfterMenuQueue::menuOpened() {
    m_menuOpen = true;
    KillTimer(m_window, m_timer);
}

void AfterMenuQueue::menuClosed() {
    m_menuOpen = false;
    if (!m_work.empty()) startWait();
}

void AfterMenuQueue::add(std::function<void()> work) {
    m_work.push_back(std::move(work));
    if (!m_menuOpen) startWait();
}

void AfterMenuQueue::startWait() { SetTimer(m_window, m_timer, m_waitMs, nullptr); }

bool AfterMenuQueue::onTimer(UINT_PTR id) {
    if (id != m_timer) return false;
    KillTimer(m_window, m_timer);
    if (m_menuOpen) return true;
    // Taken first: what runs may hand in more work, which waits for a tick of its own.
    const std::vector<std::function<void()>> work = std::exchange(m_work, {});
    for (const auto& step : work) step();
    return true;
}
