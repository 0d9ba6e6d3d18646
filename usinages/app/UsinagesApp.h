// The application object of Mivo: its start-up (configuration, document template, command
// line), the opening of files into the workspace and its end.
#pragma once

#include <memory>

#include "document/ConfigFile.h"
#include "document/KaldoApp.h"

class CSingleDocTemplate;
class CUsinagesDoc;

class CUsinagesApp : public CKaldoApp {
public:
    CUsinagesApp(int argc, char** argv);
    ~CUsinagesApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    // Opens or merges a file; the current document (also when nothing was opened).
    CDocument* OpenDocumentFile(LPCTSTR path) override;

    CUsinagesDoc* GetCurrentDoc() const;
    // Starts the help browser of the program folder on the topic.
    static void ShowHelp(const CString& topic);
    CConfig& GetConfig() { return m_Config; }
    bool IsSilentStart() const { return m_Silent; }

    BYTE m_DisplayMode = 0;
    float m_Version = 11.0f;

private:
    std::vector<CString> m_Args;
    CConfig m_Config;
    std::unique_ptr<CSingleDocTemplate> m_Template;
    bool m_Silent = false;
};
