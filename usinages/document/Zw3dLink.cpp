#include "document/Zw3dLink.h"

#include <cstring>

#include "base/filesys.h"
#include "base/namedpipe.h"
#include "base/profile.h"
#include "document/KaldoApp.h"
#include "ui/DesktopWindows.h"
// After the window headers, whose show commands it defines too.
#include "base/process.h"

namespace {

// The entries of the converter's formats; each pattern list names the extensions that its
// description gives.
const char* const kEntries[] = {
    "|Mod\xE8les Catia V4 (*.model, *.exp, *.session)|*.model;*.exp;*.session",
    "|Mod\xE8les Catia (*.CATProduct, *.CATPart)|*.CATProduct;*.CATPart",
    "|Mod\xE8les Inventor (*.ipt,*.iam)|*.ipt;*.iam",
    "|Mod\xE8les NX (*.prt)|*.prt",
    "|Mod\xE8les Creo / Pro/Engineer (*.prt,*.asm)|*.prt;*.asm",
    "|Mod\xE8les SolidWorks (*.sld_prt,*.sld_asm)|*.sld_prt;*.sld_asm",
    "|Mod\xE8les SolidEdge (*.par,*.asm,*.psm)|*.par;*.asm;*.psm",
    "|Fichiers JT (*.jt)|*.jt",
    "|PartSolution (*.ps2, *.ps3)|*.ps2;*.ps3",
    "|Mod\xE8le ACIS (*.sat, *.sab, *.asat, *.asab)|*.sat;*.sab;*.asat;*.asab",
    "|Mod\xE8les ParaSolid (*.xmt_txt, *.xmt_bin, *.x_t, *.x_b)|*.xmt_txt;*.xmt_bin;*.x_t;*.x_b",
    "|Mod\xE8les ZW3D (*.z3, *.Z3prt, *.Z3asm, *.Z3drw)|*.z3;*.Z3prt;*.Z3asm;*.Z3drw",
};

const char kPipeName[] = "\\\\.\\Pipe\\ZW3Dcomm";
const char kAddIn[] = "apilibs\\ZW3DTornvale.dll";

CString ReadMachineString(const CString& key, const char* value)
{
    char buffer[1024] = {};
    if (ReadRegistryString(HKEY_LOCAL_MACHINE, key, buffer, sizeof buffer, value) != 0)
        return CString();
    return CString(buffer);
}

}  // namespace

CString GetZw3dInstallFolder()
{
    const CString base = "SOFTWARE\\ZWSOFT\\ZW3D\\";
    const CString version = ReadMachineString(base + "CurrentVersion", "LastInstallVersion");
    if (version.IsEmpty())
        return CString();
    const CString edition = ReadMachineString(base + version + "\\CurrentVersion", "LastInstallVersion");
    if (edition.IsEmpty())
        return CString();
    return ReadMachineString(base + version + "\\" + edition, "InstallLocation");
}

bool IsZw3dUsable(const CString& folder)
{
    return !folder.IsEmpty() && PathFileExists(folder + kAddIn);
}

CString Zw3dFilterText()
{
    CString text;
    for (const char* e : kEntries)
        text += e;
    return text;
}

const std::vector<CString>& Zw3dExtensions()
{
    static const std::vector<CString> extensions = [] {
        std::vector<CString> out;
        for (const char* e : kEntries) {
            // The pattern list follows the entry's second "|".
            const char* patterns = std::strchr(e + 1, '|');
            for (const char* p = patterns; p && (p = std::strstr(p, "*.")) != nullptr;) {
                p += 2;
                const size_t n = std::strcspn(p, ";|, ");
                CString ext(p, static_cast<int>(n));
                bool known = false;
                for (const CString& x : out)
                    known = known || x.CompareNoCase(ext) == 0;
                if (!ext.IsEmpty() && !known)
                    out.push_back(ext);
                p += n;
            }
        }
        return out;
    }();
    return extensions;
}

bool IsZw3dExtension(const CString& ext)
{
    CString e = ext;
    if (!e.IsEmpty() && e[0] == '.')
        e = e.Mid(1);
    if (e.IsEmpty())
        return false;
    for (const CString& x : Zw3dExtensions())
        if (x.CompareNoCase(e) == 0)
            return true;
    return false;
}

CString OpenFilterWithZw3d(const CString& filter, const CString& folder)
{
    if (!IsZw3dUsable(folder))
        return filter;
    // The text after the fourth "|" from the end ("|Tous les fichiers (*.*)|*.*||") is cut off,
    // the converter's entries go in and the cut-off text after them.
    int cut = filter.GetLength();
    for (int bars = 0; cut > 0 && bars < 4;)
        if (filter[--cut] == '|')
            ++bars;
    return filter.Left(cut) + Zw3dFilterText() + filter.Mid(cut);
}

CZw3dLimits& Zw3dLimits()
{
    static CZw3dLimits limits;
    return limits;
}

int Zw3dConvert(const CString& source, const CString& workingFolder, const CString& installFolder, CString& answer)
{
    answer.Empty();
    CString name;
    {
        const char* file = PathFindFileName(source);
        name = file;
        const int dot = name.ReverseFind('.');
        if (dot > 0)
            name = name.Left(dot);
    }
    const CString request = source + "|" + workingFolder + "\\" + name + ".usi";

    // 1. The pipe, reachable by this user only.
    CNamedPipeServer pipe;
    if (!pipe.Create(kPipeName))
        return ZW3D_FAILED;
    // 2. A running converter is reached remotely; otherwise it is started (and ended after).
    HPROCESS started = nullptr;
    HPROCESS remote = nullptr;
    if (DesktopWindowExists("zw3d")) {
        remote = StartProcess({installFolder + "zw3dremote.exe", "-r", "local", "~commWithTornvale"});
        if (!remote)
            return ZW3D_FAILED;
        CloseProcessHandle(remote);
    } else {
        started = StartProcess({installFolder + "zw3d.exe", "-CMD", "~CdServerStart", "-CMD", "~commWithTornvale"});
        if (!started)
            return ZW3D_FAILED;
    }
    auto fail = [&](int code) {
        pipe.Close();
        if (started)
            CloseProcessHandle(started);
        return code;
    };
    const CZw3dLimits limits = Zw3dLimits();
    // 3. The add-in connects; 4. its first message (not used, not empty).
    if (!pipe.WaitForClient(limits.connectMs))
        return fail(ZW3D_TIMED_OUT);
    char buffer[1024];
    const int hello = pipe.Read(buffer, sizeof buffer, limits.answerMs);
    if (hello < 0)
        return fail(ZW3D_TIMED_OUT);
    if (hello == 0)
        return fail(ZW3D_FAILED);
    // 5. The request with its NUL.
    if (!pipe.Write(request.GetString(), request.GetLength() + 1))
        return fail(ZW3D_FAILED);
    // 6. The answer: the bytes received, up to a NUL if there is one.
    const int n = pipe.Read(buffer, sizeof buffer, limits.answerMs);
    if (n < 0)
        return fail(ZW3D_TIMED_OUT);
    if (n == 0)
        return fail(ZW3D_FAILED);
    const void* nul = std::memchr(buffer, 0, static_cast<size_t>(n));
    const int length = nul ? static_cast<int>(static_cast<const char*>(nul) - buffer) : n;
    // 7. The converter this link started, and nothing else, is ended by its id.
    if (started) {
        TerminateProcess(started, 0);
        CloseProcessHandle(started);
        started = nullptr;
    }
    // 8.
    pipe.Close();
    if (length == 0)
        return ZW3D_FAILED;
    answer = CString(buffer, length);
    return ZW3D_OK;
}
