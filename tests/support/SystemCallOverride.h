#pragma once
// A test's stand-in for one entry of the program's table of run-time calls, for its own lifetime:
// the program reads the table at each call, so what it does meanwhile goes through the stand-in.
#include <type_traits>

#include "system/SystemCalls.h"

template <typename Call>
class SystemCallOverride {
public:
    // standIn may be null: as if the system had no such call.
    SystemCallOverride(Call SystemCalls::*entry, std::common_type_t<Call> standIn)
        : m_entry(entry), m_system(systemCallsForTests().*entry) {
        systemCallsForTests().*entry = standIn;
    }
    ~SystemCallOverride() { systemCallsForTests().*m_entry = m_system; }
    SystemCallOverride(const SystemCallOverride&) = delete;
    SystemCallOverride& operator=(const SystemCallOverride&) = delete;

    // The system's own call (null where it has none), for a stand-in that passes some calls on.
    Call system() const { return m_system; }

private:
    Call SystemCalls::*m_entry;
    Call m_system;
};
