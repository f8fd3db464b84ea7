#pragma once
#include <windows.h>
#include <objbase.h>

#include "Owned.h"

// Owners for the kernel, registry, menu, icon, module and memory handles of the program.

struct KernelHandleTraits {
    using Handle = HANDLE;
    static Handle empty() { return nullptr; }
    static bool close(Handle handle) { return CloseHandle(handle) != FALSE; }
};
// Mutexes, events: handles whose empty value is null.
using KernelHandle = Owned<KernelHandleTraits>;

struct FileHandleTraits {
    using Handle = HANDLE;
    static Handle empty() { return INVALID_HANDLE_VALUE; }
    static bool close(Handle handle) { return CloseHandle(handle) != FALSE; }
};
// CreateFileA's handles, whose empty value is INVALID_HANDLE_VALUE.
using FileHandle = Owned<FileHandleTraits>;

struct FindHandleTraits {
    using Handle = HANDLE;
    static Handle empty() { return INVALID_HANDLE_VALUE; }
    static bool close(Handle handle) { return FindClose(handle) != FALSE; }
};
using FindHandle = Owned<FindHandleTraits>;

struct RegistryKeyTraits {
    using Handle = HKEY;
    static Handle empty() { return nullptr; }
    static bool close(Handle key) { return RegCloseKey(key) == ERROR_SUCCESS; }
};
using RegistryKey = Owned<RegistryKeyTraits>;

struct MenuTraits {
    using Handle = HMENU;
    static Handle empty() { return nullptr; }
    static bool close(Handle menu) { return DestroyMenu(menu) != FALSE; }
};
using MenuHandle = Owned<MenuTraits>;

struct IconTraits {
    using Handle = HICON;
    static Handle empty() { return nullptr; }
    static bool close(Handle icon) { return DestroyIcon(icon) != FALSE; }
};
using IconHandle = Owned<IconTraits>;

struct CursorTraits {
    using Handle = HCURSOR;
    static Handle empty() { return nullptr; }
    static bool close(Handle cursor) { return DestroyCursor(cursor) != FALSE; }
};
using CursorHandle = Owned<CursorTraits>;

struct ModuleTraits {
    using Handle = HMODULE;
    static Handle empty() { return nullptr; }
    static bool close(Handle module) { return FreeLibrary(module) != FALSE; }
};
using ModuleHandle = Owned<ModuleTraits>;

struct GlobalMemoryTraits {
    using Handle = HGLOBAL;
    static Handle empty() { return nullptr; }
    static bool close(Handle block) { return GlobalFree(block) == nullptr; }
};
// A global memory block until release() hands it to its next owner (the clipboard).
using GlobalMemory = Owned<GlobalMemoryTraits>;

template <typename Pointer>
struct TaskMemoryTraits {
    using Handle = Pointer;
    static Handle empty() { return nullptr; }
    static bool close(Handle memory) {
        CoTaskMemFree(const_cast<void*>(static_cast<const void*>(memory)));
        return true;
    }
};
// Memory that the shell allocated for the caller (an item id list, say).
template <typename Pointer>
using TaskMemory = Owned<TaskMemoryTraits<Pointer>>;
