// Records the misuse reports of the platform layer for the lifetime of the object.
#pragma once

#include <string>
#include <vector>

#include "base/misuse.h"

class MisuseRecorder {
public:
    MisuseRecorder() : m_previous(SetMisuseHandler(&Record)) { Messages().clear(); }
    ~MisuseRecorder() { SetMisuseHandler(m_previous); }
    MisuseRecorder(const MisuseRecorder&) = delete;
    MisuseRecorder& operator=(const MisuseRecorder&) = delete;

    int Count() const { return static_cast<int>(Messages().size()); }
    // Number of reports since the last call.
    int Take()
    {
        const int n = Count();
        Messages().clear();
        return n;
    }
    std::string Last() const { return Messages().empty() ? std::string() : Messages().back(); }

private:
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> messages;
        return messages;
    }
    static void Record(const char* message) { Messages().push_back(message ? message : ""); }

    MisuseHandler m_previous;
};
