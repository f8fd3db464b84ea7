#pragma once
// Each end-to-end test starts from no Kelvora running, no per-user configuration and an empty
// scratch folder, and leaves the same behind, also when it fails.
#include <gtest/gtest.h>

#include <string>

#include "KelvoraProcess.h"

class E2e : public ::testing::Test {
protected:
    void SetUp() override {
        killStrayKelvoras();
        removeFolder(userConfigFolder());
        char full[MAX_PATH];
        GetFullPathNameA("kv_e2e", MAX_PATH, full, nullptr);
        m_scratch = full;
        removeFolder(m_scratch);
        CreateDirectoryA(m_scratch.c_str(), nullptr);
    }
    void TearDown() override {
        killStrayKelvoras();
        removeFolder(userConfigFolder());
        removeFolder(m_scratch);
    }
    std::string m_scratch;
};
