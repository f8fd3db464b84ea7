#pragma once
#include <cstdio>

// One owner for every kind of handle: Traits names the handle type, its empty value and how it
// is closed. The owner closes what it holds when its scope ends, on every path.
template <typename Traits>
class Owned {
public:
    using Handle = typename Traits::Handle;

    Owned() = default;
    explicit Owned(Handle handle) : m_handle(handle) {}
    ~Owned() { close(); }
    Owned(Owned&& other) noexcept : m_handle(other.release()) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    Handle get() const { return m_handle; }
    bool valid() const { return m_handle != Traits::empty(); }
    explicit operator bool() const { return valid(); }

    // For calls that hand a new handle back through a pointer (RegOpenKeyExA and the like).
    Handle* receive() {
        close();
        return &m_handle;
    }
    // Gives the handle away, to an owner that closes it itself (the clipboard, say).
    Handle release() {
        const Handle handle = m_handle;
        m_handle = Traits::empty();
        return handle;
    }
    void reset(Handle handle = Traits::empty()) {
        close();
        m_handle = handle;
    }
    // Whether closing worked: for a file, the last chance to see a write that failed.
    bool close() {
        if (!valid()) return true;
        const bool closed = Traits::close(m_handle);
        m_handle = Traits::empty();
        return closed;
    }

private:
    Handle m_handle = Traits::empty();
};

struct StdFileTraits {
    using Handle = std::FILE*;
    static Handle empty() { return nullptr; }
    static bool close(Handle file) { return std::fclose(file) == 0; }
};
using StdFile = Owned<StdFileTraits>;
