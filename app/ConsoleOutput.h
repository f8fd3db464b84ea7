#pragma once
#include <windows.h>

#include <string>

#include "../handles/Win32Handles.h"

// Where a command line speaks: to the standard handles it was given (a script's redirection, a
// test's pipes), else to the console of the shell that started it; nowhere without either, and
// the exit code says it all. A GUI program gets no console of its own.
class ConsoleOutput {
public:
    ConsoleOutput();
    ConsoleOutput(const ConsoleOutput&) = delete;
    ConsoleOutput& operator=(const ConsoleOutput&) = delete;

    // Text in the ANSI code page, lines ended by "\n".
    void out(const std::string& text) { write(m_out, text); }
    void err(const std::string& text) { write(m_err, text); }

private:
    static void write(HANDLE handle, const std::string& text);

    FileHandle m_console;  // the shell's console, opened only when a standard handle is missing
    HANDLE m_out = nullptr;
    HANDLE m_err = nullptr;
};
