#include "ConsoleOutput.h"

namespace {

HANDLE usableStandardHandle(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    if (!handle || handle == INVALID_HANDLE_VALUE) return nullptr;
    return GetFileType(handle) == FILE_TYPE_UNKNOWN ? nullptr : handle;
}

std::string withCrLf(const std::string& text) {
    std::string lines;
    for (char c : text) {
        if (c == '\n') lines += '\r';
        lines += c;
    }
    return lines;
}

}  // namespace

ConsoleOutput::ConsoleOutput()
    : m_out(usableStandardHandle(STD_OUTPUT_HANDLE)), m_err(usableStandardHandle(STD_ERROR_HANDLE)) {
    if (m_out && m_err) return;
    // Started from a console without redirection: the words go to that console.
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    m_console.reset(CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    if (!m_console.valid()) return;
    if (!m_out) m_out = m_console.get();
    if (!m_err) m_err = m_console.get();
}

// A console shows UTF-16 as it is, where ANSI bytes would come out in its OEM code page; a file or
// a pipe gets the bytes, as a script's other programs write them.
void ConsoleOutput::write(HANDLE handle, const std::string& text) {
    if (!handle || text.empty()) return;
    const std::string lines = withCrLf(text);
    DWORD mode = 0, written = 0;
    if (GetConsoleMode(handle, &mode)) {
        std::wstring wide(lines.size(), L'\0');
        const int length = MultiByteToWideChar(CP_ACP, 0, lines.data(), int(lines.size()), &wide[0], int(wide.size()));
        if (length > 0) WriteConsoleW(handle, wide.data(), DWORD(length), &written, nullptr);
        return;
    }
    WriteFile(handle, lines.data(), DWORD(lines.size()), &written, nullptr);
}
