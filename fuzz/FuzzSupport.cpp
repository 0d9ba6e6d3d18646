/*
 * Keeps the list of targets and gives them a scratch folder, a quiet environment and in-memory
 * archives. SetUp fills the folder path once, and ScratchDir calls it first, so WriteScratchFile
 * works with a relative name even before any other call to SetUp. WithArchive and Stored mirror
 * each other: one loads from given bytes, the other collects what a writer stores.
 */
#include "FuzzTarget.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "base/msgbox.h"

namespace mivofuzz {

std::vector<Target>& Targets()
{
    // Built on the first call, because registrations in other files run during static
    // initialisation, in no fixed order between files.
    static std::vector<Target> targets;
    return targets;
}

namespace {

std::string& Scratch()
{
    static std::string dir;
    return dir;
}

void RemoveScratch()
{
    std::error_code ec;
    if (!Scratch().empty())
        std::filesystem::remove_all(Scratch(), ec);
}

}  // namespace

void SetUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    SetMessageBoxHandler([](const MessageBoxRequest& r) { return MessageBoxDefaultAnswer(r.type); });
    SetBeepHandler([](UINT) {});
    std::string tmpl = (std::filesystem::temp_directory_path() / "mivo-fuzz-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs a writable, zero-terminated copy.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()))
        Scratch() = buf.data();
    else
        Scratch() = std::filesystem::temp_directory_path().string();
    // Registered after Scratch() has built its string, so the handler runs before that string is
    // destroyed.
    std::atexit(&RemoveScratch);
    setenv("HOME", Scratch().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Scratch() + "/config").c_str(), 1);
    setenv("XDG_DATA_DIRS", (Scratch() + "/shared").c_str(), 1);
    unsetenv("ALLUSERSPROFILE");
    unsetenv("USERPROFILE");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

const std::string& ScratchDir()
{
    SetUp();
    return Scratch();
}

void WithArchive(const std::uint8_t* data, std::size_t size, const std::function<void(CArchive&)>& read)
{
    CMemFile file;
    if (size)
        file.Write(data, static_cast<UINT>(size));
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    read(ar);
}

std::string Stored(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        // Close flushes the archive's buffer; the length taken below would miss bytes still held
        // there.
        ar.Close();
    }
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    file.SeekToBegin();
    if (!bytes.empty())
        file.Read(&bytes[0], static_cast<UINT>(bytes.size()));
    return bytes;
}

std::string WriteScratchFile(const char* name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = name[0] == '/' ? std::string(name) : ScratchDir() + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

}  // namespace mivofuzz
