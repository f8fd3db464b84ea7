#include "SystemMessage.h"

std::string systemMessage(DWORD error) {
    if (error == 0) return std::string();
    char buffer[512];
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                        buffer, sizeof buffer, nullptr);
    std::string message(buffer, length);
    // Some messages run over several lines: the balloon shows them as one.
    for (char& c : message)
        if (c == '\r' || c == '\n') c = ' ';
    while (!message.empty() && message.back() == ' ') message.pop_back();
    return message;
}
