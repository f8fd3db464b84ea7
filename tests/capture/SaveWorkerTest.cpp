// The save worker with real pictures and real files: its saves come out in the order they went in,
// each told to the window, and pictures past the bound wait for room instead of being dropped.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "capture/ImageFile.h"
#include "capture/SaveWorker.h"
#include "tests/support/WinTestMain.h"

namespace {

// The id lies in the WM_APP range, which Windows leaves to applications, so a filter on it alone
// picks out the worker's messages.
constexpr UINT kSaved = WM_APP + 40;

Picture pictureOf(int width, int height) {
    Picture picture;
    picture.hold(FiBitmapPtr(FreeImage_Allocate(width, height, 32, 0, 0, 0)), false, 96);
    return picture;
}

OutputOptions savingAs(const std::string& folder, const std::string& baseName) {
    OutputOptions options;
    options.folder = folder;
    options.baseName = baseName;
    options.format = ImageFormat::Bmp;
    options.save = true;
    options.copy = false;
    return options;
}

// Gives each test a window to be told at and an empty folder to save into. The window belongs to
// the test's thread, so that thread must fetch its messages itself.
class Worker : public ::testing::Test {
protected:
    void SetUp() override {
        m_window = CreateWindowExA(0, "STATIC", "saves", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        char full[MAX_PATH];
        GetFullPathNameA("kv_worker", MAX_PATH, full, nullptr);
        m_folder = std::string(full) + "\\";
        // Files left by a broken run go first, since the tests expect numbers from 001. If the
        // folder is still there, CreateDirectoryA just fails, which does no harm.
        removeFiles();
        CreateDirectoryA(m_folder.c_str(), nullptr);
    }
    void TearDown() override {
        // The hook outlives a test body, and one of them refers to the test's local variables, so
        // it must be gone before anything else runs.
        setClosedFileHook({});
        removeFiles();
        RemoveDirectoryA(m_folder.c_str());
        DestroyWindow(m_window);
    }
    void removeFiles() const {
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA((m_folder + "*.*").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) return;
        // The pattern also finds "." and "..", which DeleteFileA refuses without effect.
        do DeleteFileA((m_folder + data.cFileName).c_str());
        while (FindNextFileA(find, &data));
        FindClose(find);
    }
    // The saved messages that reached the window so far.
    int savedMessages() {
        // Messages are removed as they are counted, and the total is kept in the fixture, so a
        // second call adds the new ones and counts none twice.
        MSG msg;
        while (PeekMessageA(&msg, m_window, kSaved, kSaved, PM_REMOVE)) ++m_saved;
        return m_saved;
    }
    HWND m_window = nullptr;
    std::string m_folder;
    int m_saved = 0;
};

TEST_F(Worker, SavesComeOutInTheirOrderWithGaplessNumbersPerName) {
    // Each save takes a moment, so that the later ones are handed in while it runs.
    setClosedFileHook([](const std::string&) { Sleep(150); });
    std::vector<std::string> paths;
    {
        // The bound is 64 MiB, while a 40 x 30 picture has 4800 bytes of pixels, so no submit here
        // waits for room.
        SaveWorker worker(m_window, kSaved, size_t(64) << 20);
        for (const char* name : {"a", "b", "a", "a", "b"})
            worker.submit(SaveWorker::Job{pictureOf(40, 30), savingAs(m_folder, name), Delivery{}});
        worker.finishAll();
        EXPECT_EQ(worker.pending(), 0u);
        for (const Delivery& d : worker.takeFinished()) {
            EXPECT_TRUE(d.saved) << d.path;
            paths.push_back(d.path.substr(m_folder.size()));
        }
        // Finished deliveries are handed out once: the second call finds nothing.
        EXPECT_TRUE(worker.takeFinished().empty());
    }
    // The order is that of submission across both names, while each name counts for itself: the
    // third job is a002 although b001 came between.
    EXPECT_EQ(paths, (std::vector<std::string>{"a001.bmp", "b001.bmp", "a002.bmp", "a003.bmp", "b002.bmp"}));
    EXPECT_EQ(savedMessages(), 5);
    for (const std::string& name : paths)
        EXPECT_NE(GetFileAttributesA((m_folder + name).c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Worker, APicturePastTheBoundWaitsForRoomAndIsSavedAllTheSame) {
    // A manual-reset event stays set, so one SetEvent lets the held save and the two after it
    // through.
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> held{0};
    setClosedFileHook([&](const std::string&) {
        ++held;
        WaitForSingleObject(release, 10000);
    });
    const size_t onePicture = pictureOf(200, 100).byteSize();
    std::atomic<bool> thirdIn{false};
    {
        SaveWorker worker(m_window, kSaved, 2 * onePicture);
        worker.submit(SaveWorker::Job{pictureOf(200, 100), savingAs(m_folder, "x"), Delivery{}});
        worker.submit(SaveWorker::Job{pictureOf(200, 100), savingAs(m_folder, "x"), Delivery{}});
        // The third submit blocks, so it needs its own thread: on the test's thread nobody would
        // reach SetEvent.
        std::thread third([&] {
            worker.submit(SaveWorker::Job{pictureOf(200, 100), savingAs(m_folder, "x"), Delivery{}});
            thirdIn = true;
        });
        // Two pictures fill the bound while the first save is held: the third waits.
        while (held == 0) Sleep(10);
        Sleep(300);
        EXPECT_FALSE(thirdIn);
        // The save being held still counts as pending, together with the one queued behind it.
        EXPECT_EQ(worker.pending(), 2u);
        SetEvent(release);
        third.join();
        EXPECT_TRUE(thirdIn);
        worker.finishAll();
        size_t saved = 0;
        for (const Delivery& d : worker.takeFinished()) saved += d.saved;
        EXPECT_EQ(saved, 3u);
    }
    // The worker is destroyed by now, so no hook can still be waiting on the handle.
    CloseHandle(release);
    EXPECT_NE(GetFileAttributesA((m_folder + "x003.bmp").c_str()), INVALID_FILE_ATTRIBUTES);
}

// The end of the program does not drop what was handed in.
TEST_F(Worker, ItsEndSavesWhatWasHandedIn) {
    setClosedFileHook([](const std::string&) { Sleep(100); });
    {
        // There is no finishAll here: leaving the block with saves still running makes the
        // destructor alone answer for the three files.
        SaveWorker worker(m_window, kSaved, size_t(64) << 20);
        for (int i = 0; i < 3; ++i)
            worker.submit(SaveWorker::Job{pictureOf(40, 30), savingAs(m_folder, "end"), Delivery{}});
    }
    for (const char* name : {"end001.bmp", "end002.bmp", "end003.bmp"})
        EXPECT_NE(GetFileAttributesA((m_folder + name).c_str()), INVALID_FILE_ATTRIBUTES) << name;
}

}  // namespace
