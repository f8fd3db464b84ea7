/*
 * Hands pictures to one thread that saves them in order, with the queue, counts and results under
 * one mutex. submit queues a job; run saves it unlocked, files its delivery, then posts the
 * message after which takeFinished can collect it. One condition variable serves all the waits,
 * hence notify_all.
 */
#include "SaveWorker.h"

#include "OutputPipeline.h"

// The thread starts here; m_thread is declared last, so the members run uses exist already.
SaveWorker::SaveWorker(HWND window, UINT doneMessage, size_t boundBytes)
    : m_window(window), m_doneMessage(doneMessage), m_boundBytes(boundBytes), m_thread([this] { run(); }) {}

SaveWorker::~SaveWorker() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void SaveWorker::submit(Job job) {
    const size_t bytes = job.picture.byteSize();
    std::unique_lock<std::mutex> lock(m_mutex);
    // With a bound of 100 and 60 pending, 50 more bytes wait; 150 enter only at 0 pending.
    m_changed.wait(lock, [&] { return m_pendingBytes == 0 || m_pendingBytes + bytes <= m_boundBytes; });
    m_pendingBytes += bytes;
    ++m_pending;
    m_jobs.push_back(std::move(job));
    lock.unlock();
    m_changed.notify_all();
}

std::vector<Delivery> SaveWorker::takeFinished() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Delivery> finished;
    finished.swap(m_finished);
    return finished;
}

size_t SaveWorker::pending() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pending;
}

void SaveWorker::finishAll() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return m_pending == 0; });
}

void SaveWorker::run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
        if (m_jobs.empty()) return;  // stopping, with every save done
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        // Read before drop, after which it is 0: the amount submit added must come off again.
        const size_t bytes = job.picture.byteSize();
        savePicture(job.options, job.picture, job.delivery);
        job.picture.drop();  // its memory is free before the next picture may take its room
        lock.lock();
        m_pendingBytes -= bytes;
        --m_pending;
        m_finished.push_back(std::move(job.delivery));
        lock.unlock();
        m_changed.notify_all();
        PostMessageA(m_window, m_doneMessage, 0, 0);
        lock.lock();
    }
}
