/*
 * Allocates memory in another process, copies bytes to and from it by offset, and frees it on
 * destruction.
 */
#pragma once
#include <windows.h>

// Memory inside another process, for the messages of a control there that take pointers.
class RemoteBlock {
public:
    // Relies on m_process being declared before m_address; if the process can't be opened, both
    // stay null and valid() returns false.
    RemoteBlock(DWORD pid, SIZE_T size)
        : m_process(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid)),
          m_address(m_process ? VirtualAllocEx(m_process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)
                              : nullptr) {}
    ~RemoteBlock() {
        // Needs the handle still open, and MEM_RELEASE requires size 0.
        if (m_address) VirtualFreeEx(m_process, m_address, 0, MEM_RELEASE);
        if (m_process) CloseHandle(m_process);
    }
    // A copy would free the block and close the handle twice.
    RemoteBlock(const RemoteBlock&) = delete;
    RemoteBlock& operator=(const RemoteBlock&) = delete;
    // The result is an address in the other process, so don't dereference it here.
    char* at(SIZE_T offset) const { return static_cast<char*>(m_address) + offset; }
    bool valid() const { return m_address != nullptr; }
    bool write(SIZE_T offset, const void* data, SIZE_T size) const {
        return WriteProcessMemory(m_process, at(offset), data, size, nullptr) != FALSE;
    }
    bool read(SIZE_T offset, void* data, SIZE_T size) const {
        return ReadProcessMemory(m_process, at(offset), data, size, nullptr) != FALSE;
    }

private:
    HANDLE m_process;
    void* m_address;
};
