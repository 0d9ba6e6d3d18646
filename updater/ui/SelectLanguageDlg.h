// The language choice at start-up (the settings' language "user"): the valid language files
// of the updater's lng folder; the choice is the run's language and, when asked, is written
// to the settings file. Its own texts stay English.
#pragma once

#include "ui/Dialog.h"
#include "updater/ui/SmallControls.h"

#include <string>
#include <vector>

struct LanguageEntry {
    std::u16string key;    // the file name without its extension ("french")
    std::u16string name;   // the LANGUAGE text of its header
};

class CSelectLanguageDlg : public CDialog
{
public:
    enum { IDD = 162 };
    enum : UINT { IDC_PICTURE = 1089, IDC_LANGUAGES = 1083, IDC_REMEMBER = 1082, IDC_OK = 1 };
    static constexpr size_t kMaxEntries = 128;
    enum : UINT { IDB_PICTURE = 163 };   // the picture, magenta transparent
    // The language files' folder: the updater folder's "lng/" when empty.
    explicit CSelectLanguageDlg(std::string folder = {});

    // The files "*.xml" of the folder that load and are not older than the required version,
    // in the folder's order, at most 128; the language object reset after.
    void ListLanguageFiles(const std::string& folder);
    const std::vector<LanguageEntry>& GetEntries() const { return m_entries; }

    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CTransparentBitmap m_picture;
    std::vector<LanguageEntry> m_entries;
    std::string m_folder;
};
