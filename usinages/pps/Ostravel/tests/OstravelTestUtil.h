// The configuration's tests: a data folder of their own, a machining document that the
// host reads it from, recorded message boxes, and file helpers.
#pragma once

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/msgbox.h"
#include "document/AppState.h"
#include "document/UsinagesDoc.h"
#include "ui/UiTest.h"

#include "PpConfigDlg.h"

// Everything written to a stream so far, from its start (the position is left at the end).
inline std::string Ostravel_StreamContents(FILE* f)
{
    fflush(f);
    rewind(f);
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    return s;
}

class OstravelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Saved = MivoSettings();
        char pattern[] = "/tmp/ostravel_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        data = pattern;
        std::filesystem::create_directories(data + "/pp_config");
        MivoSettings().systemFilesFolder = data.c_str();
        UiTestReset();
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            boxes.push_back(r);
            if (answers.empty())
                return MessageBoxDefaultAnswer(r.type);
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
        doc = std::make_unique<CUsinagesDoc>();
        boxes.clear();
    }
    void TearDown() override
    {
        doc.reset();
        SetMessageBoxHandler(nullptr);
        MivoSettings() = m_Saved;
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }

    // The machine type of the document (0 machining centre, 2 lathe, 3 laser cutting).
    void SetMachineType(int type) { doc->m_Meca.type = type; }

    std::string PathOf(const std::string& name) const { return data + "/pp_config/" + name; }
    std::string WriteFile(const std::string& name, const std::string& bytes) const
    {
        const std::string path = PathOf(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The file's lines without their CR LF.
    static std::vector<std::string> Lines(const std::string& bytes)
    {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = bytes.find("\r\n", start);
            if (end == std::string::npos)
                end = bytes.size();
            lines.push_back(bytes.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }
    // The lines of a saved configuration with the given section replaced by 'section'
    // (its lines, tags included, separated by "\n"); the result has CR LF line ends.
    static std::string ReplaceSection(const std::string& saved, const std::string& tag, const std::string& section)
    {
        const std::string open = "<" + tag + ">\r\n";
        const std::string close = "</" + tag + ">\r\n";
        const size_t a = saved.find(open);
        const size_t b = saved.find(close, a);
        std::string s = section;
        std::string crlf;
        for (char c : s) {
            if (c == '\n')
                crlf += '\r';
            crlf += c;
        }
        if (a == std::string::npos || b == std::string::npos)
            return saved;
        return saved.substr(0, a) + crlf + saved.substr(b + close.size());
    }
    // Two configuration texts, line by line: the first line that differs is reported.
    static ::testing::AssertionResult SameText(const std::string& actual, const std::string& expected)
    {
        const std::vector<std::string> a = Lines(actual), e = Lines(expected);
        for (size_t i = 0; i < std::max(a.size(), e.size()); ++i) {
            const std::string la = i < a.size() ? a[i] : "<none>";
            const std::string le = i < e.size() ? e[i] : "<none>";
            if (la != le)
                return ::testing::AssertionFailure() << "line " << i + 1 << ": \"" << la.substr(0, 200)
                                                     << "\" instead of \"" << le.substr(0, 200) << "\"";
        }
        return ::testing::AssertionSuccess();
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> t;
        for (const MessageBoxRequest& r : boxes)
            t.push_back(r.text.GetString());
        return t;
    }

    std::string data;
    std::unique_ptr<CUsinagesDoc> doc;
    std::vector<MessageBoxRequest> boxes;
    std::deque<int> answers;

private:
    CMivoSettings m_Saved;
};
