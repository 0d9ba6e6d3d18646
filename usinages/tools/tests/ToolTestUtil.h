// Small helpers shared by the tool tests.
#pragma once

#include <string>
#include <vector>

#include "base/CString.h"
#include "base/msgbox.h"
#include "base/strtable.h"
#include "tools/Tool.h"

// Records the message boxes shown while it lives and answers OK.
class MessageRecorder {
public:
    MessageRecorder()
    {
        m_previous = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            texts.push_back(Cp1252ToUtf8(r.text.GetString()));
            return IDOK;
        });
    }
    ~MessageRecorder() { SetMessageBoxHandler(m_previous); }
    std::vector<std::string> texts;

private:
    MessageBoxHandler m_previous;
};

inline void MakeTool(CTool& t, int family, int type, double diameter, double endLength = 0.0, double cutLength = 0.0,
                     double endAngle = 0.0, double length = 0.0)
{
    t.Family = family;
    t.type = type;
    t.diameter.SetValue(diameter);
    t.end_length.SetValue(endLength);
    t.cut_length.SetValue(cutLength);
    t.end_angle.SetValue(endAngle);
    t.length.SetValue(length);
}

inline std::string Utf8(const CString& s) { return Cp1252ToUtf8(s.GetString()); }

#include "base/CArchive.h"
#include "base/CFile.h"

// Bytes written by a storing archive through fn.
template <class Fn>
std::string StoreToString(Fn fn)
{
    CMemFile mem;
    {
        CArchive ar(&mem, CArchive::store);
        fn(ar);
        ar.Close();
    }
    std::string bytes(static_cast<size_t>(mem.GetLength()), '\0');
    mem.SeekToBegin();
    if (!bytes.empty())
        mem.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// Runs fn on a loading archive over the bytes; returns the line that follows what fn read.
template <class Fn>
std::string LoadFromString(const std::string& bytes, Fn fn)
{
    CMemFile mem;
    mem.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    mem.SeekToBegin();
    CArchive ar(&mem, CArchive::load);
    fn(ar);
    CString next;
    if (!ar.ReadString(next))
        return "<end>";
    return next.GetString();
}
