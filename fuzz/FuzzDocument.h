// What the targets of the files a user opens share: a scratch installation (data folder with
// the shipped machine database, settings, autosave folder), and the document's Open command on
// a file of the given name, then the document written and opened again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "FuzzTarget.h"
#include "document/AppState.h"
#include "document/Autosave.h"
#include "document/UsinagesDoc.h"

#ifndef MIVO_SOURCE_DIR
#define MIVO_SOURCE_DIR "."
#endif

namespace mivofuzz {

// Once per process: the data folder of the scratch installation.
inline const std::string& Installation()
{
    static std::string data;
    if (data.empty()) {
        namespace fs = std::filesystem;
        data = ScratchDir() + "/Mivo_DATAS";
        std::error_code ec;
        fs::create_directories(data + "/conf/Templates_docs_HTML", ec);
        fs::create_directories(data + "/temp", ec);
        fs::copy_file(MIVO_SOURCE_DIR "/usinages/app/conf/machines.mch", data + "/conf/machines.mch",
                      fs::copy_options::overwrite_existing, ec);
        CMivoSettings& s = MivoSettings();
        s.systemFilesFolder = data.c_str();
        s.machineDatabase = (data + "/conf/machines.mch").c_str();
        s.programFolder = ScratchDir().c_str();
        CAutosave::SetFolder((ScratchDir() + "/autosave").c_str());
    }
    return data;
}

// The bytes as the file 'name' opened by the Open command; a machining document is written
// and opened again.
inline void OpenAsMivo(const char* name, const std::uint8_t* data, std::size_t size, bool writeAgain)
{
    Installation();
    const std::string path = WriteScratchFile(name, data, size);
    auto doc = std::make_unique<CUsinagesDoc>();
    if (!doc->OnOpenDocument(path.c_str()) || !writeAgain)
        return;
    const std::string again = ScratchDir() + "/again.usi";
    if (!doc->OnSaveDocument(again.c_str()))
        return;
    doc.reset();
    auto back = std::make_unique<CUsinagesDoc>();
    back->OnOpenDocument(again.c_str());
}

}  // namespace mivofuzz
