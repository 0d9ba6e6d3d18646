// A test of a plug-in's files: a scratch folder of its own, removed after the test (made
// writable again first, for tests that take its rights away), and the message boxes shown,
// recorded and answered OK.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/msgbox.h"

class PpsScratchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pps_files_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            boxes.push_back(r);
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHandler(nullptr);
        chmod(dir.c_str(), 0700);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // The file 'name' of the scratch folder, holding 'bytes'; its path.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string dir;
    std::vector<MessageBoxRequest> boxes;
};
