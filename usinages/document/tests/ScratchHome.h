// A scratch home folder for tests: HOME, the settings store and the shared data folders
// point into a new temporary folder; everything is put back and removed at the end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// Redirects environment variables for the lifetime of one object. The constructor makes a unique
// folder and points the home and XDG variables into it, and each change first goes through Save,
// which records the earlier value. The destructor undoes those records and then deletes the folder
// with all that the test put there.
class ScratchHome {
public:
    explicit ScratchHome(const char* prefix)
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        m_path = mkdtemp(buf.data());
        Set("HOME", m_path);
        Set("XDG_CONFIG_HOME", m_path + "/config");
        Set("XDG_DATA_DIRS", m_path + "/shared");
        Unset("ALLUSERSPROFILE");
        Unset("USERPROFILE");
    }
    ~ScratchHome()
    {
        // Newest first: when a name was changed twice, its oldest record holds the value from
        // before the object, so that one must be applied last.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second.first)
                setenv(it->first.c_str(), it->second.second.c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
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
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    const std::string& path() const { return m_path; }

private:
    void Save(const char* name)
    {
        // A null result is kept as false, so a variable that was unset gets unset again instead of
        // becoming an empty string.
        const char* v = std::getenv(name);
        m_saved.emplace_back(name, std::make_pair(v != nullptr, std::string(v ? v : "")));
    }
    std::string m_path;
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> m_saved;
};
