// Helpers of the fleetbank tests: a scratch folder, environment and message
// box recording, file bytes, and access to the database object's internals.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/msgbox.h"
#include "fleetbank/Fleetbank.h"
#include "fleetbank/OneMachine.h"

// Forwards calls and references into a CFleetbank, so a test can build machines in memory, write
// them, read them back and look at how far the read got. The helpers in fbtest surround this with
// files and process-wide state. TempDir, EnvGuard and MessageRecorder each undo their work in the
// destructor, so the scope of the object decides how long its effect lasts.
struct FleetbankTestPeer {
    static int Read(CFleetbank& f) { return f.ReadMachineDatabase(); }
    static int Write(CFleetbank& f) { return f.WriteMachineDatabase(); }
    static std::vector<std::unique_ptr<COneMachine>>& Machines(CFleetbank& f) { return f.m_Machines; }
    static COneMachine& Current(CFleetbank& f) { return *f.m_pCurMachine; }
    static bool ReadWhole(const CFleetbank& f) { return f.m_bReadWhole; }
    static int StopLine(const CFleetbank& f) { return f.m_nReadStopLine; }
    static CString Decode(const CString& in)
    {
        // Starts non-empty so that a decoder which appends, or leaves its output alone for empty
        // input, shows up as "stale" in the result.
        CString out("stale");
        CFleetbank::ReplaceBackslashesByASCII(in, out);
        return out;
    }
    // Numbers follow the position in the list, counted from 1, because the size is taken after the
    // push: the first machine gets 1, the second 2. The returned reference survives later calls,
    // since the vector moves only the pointers and not the machines.
    static COneMachine& Add(CFleetbank& f)
    {
        f.m_Machines.push_back(std::make_unique<COneMachine>());
        f.m_Machines.back()->m_nNumber = static_cast<int>(f.m_Machines.size());
        return *f.m_Machines.back();
    }
};

namespace fbtest {

inline std::string ReadBytes(const std::string& path)
{
    // Binary mode keeps CR LF pairs as they are on disk. A file that cannot be opened gives an
    // empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// LF line ends as CR LF, as a text-mode writer puts them on disk.
inline std::string Crlf(const std::string& lf)
{
    std::string out;
    for (char c : lf) {
        // Looks only at the LF, so the input must not contain CR LF already: "a\n" becomes
        // "a\r\n", but "a\r\n" would become "a\r\r\n".
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// A fresh folder for one test, removed afterwards.
class TempDir {
public:
    TempDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "fleetbank-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs a writable,
        // zero-terminated copy of the template.
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        const char* made = mkdtemp(buf.data());
        m_path = made ? made : "";
    }
    ~TempDir()
    {
        // The error_code overload reports a failed removal without throwing, which matters inside
        // a destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
public:
    ~EnvGuard()
    {
        // Undone newest first, so a variable set twice ends at its oldest value. If X was absent
        // and is set to "a" and then "b", the list holds absent and "a"; going backwards restores
        // "a" and then removes X.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second.first)
                setenv(it->first.c_str(), it->second.second.c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    void Set(const char* name, const std::string& value)
    {
        Save(name);
        setenv(name, value.c_str(), 1);
    }
    void Unset(const char* name)
    {
        Save(name);
        unsetenv(name);
    }

private:
    void Save(const char* name)
    {
        const char* v = std::getenv(name);
        // The flag tells an absent variable from an empty one. The text is copied because a later
        // setenv may invalidate the pointer from getenv.
        m_saved.emplace_back(name, std::make_pair(v != nullptr, std::string(v ? v : "")));
    }
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> m_saved;
};

// Records every message box and answers OK.
class MessageRecorder {
public:
    MessageRecorder()
    {
        // The handler holds this object's address, so the recorder must stay where it is while
        // installed. Nested recorders have to end in reverse order, as each puts back the handler
        // it found.
        m_previous = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            m_boxes.push_back(r);
            return IDOK;
        });
    }
    ~MessageRecorder() { SetMessageBoxHandler(m_previous); }
    const std::vector<MessageBoxRequest>& boxes() const { return m_boxes; }

private:
    std::vector<MessageBoxRequest> m_boxes;
    MessageBoxHandler m_previous;
};

} // namespace fbtest
