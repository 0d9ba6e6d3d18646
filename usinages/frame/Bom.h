// "Nomenclature": the machinings report. A template of conf\Templates_docs_HTML becomes an
// HTML page of the document (its name, a screen copy, the total time, tables of operations or
// of used tools whose columns the template's markers choose), written into a fresh folder of
// the temporary folder and shown in the dialog's page view.
#pragma once

#include <string>
#include <vector>

#include "base/CString.h"
#include "document/Explorer1.h"
#include "ui/Dialog.h"

class COneUsinage;
class CUsinagesDoc;

class CBom : public CDialog {
public:
    enum { IDD = 30110, IDC_BROWSER = 1230, IDC_PRINT = 1457, IDC_PAGE_SETUP = 1704, IDC_HIDE = 1777 };
    enum { COLUMN_MARKERS = 51, MAX_IMAGES = 50 };

    explicit CBom(CWnd* parent = nullptr);

    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void RegisterHandlers(CHandlerTable& table) override;

    // The page of the template for the document, written to the output path; false (with the
    // Part's message) when a file or the folder cannot be made.
    bool BuildPage(CUsinagesDoc* doc);
    // One template line, processed in place.
    void ProcessLine(std::string& line);
    // The number text of a column format ("N", "+3.2" ...).
    static CString FormatNumber(double value, const CString& format);
    // Minutes as "%02d:%02d'%02d".
    static CString FormatTime(double minutes);
    // True when a picture name stays inside the templates folder: relative, no ".." part.
    static bool PictureInTemplates(const std::string& name);

    CString m_TemplateName;
    CString m_ReportFolder;
    CString m_OutputPath;
    CString m_PictureWidth, m_PictureHeight;
    std::vector<CString> m_Images;
    // Pictures named outside the templates folder (absolute, or with a ".." part): not copied.
    std::vector<CString> m_RefusedImages;
    CExplorer1 m_Browser;

private:
    struct Column {
        int marker;
        CString align, width, name;
    };
    void AddRows(std::string& line, bool toolList, size_t at);
    std::string Row(COneUsinage* op, double minutes, bool toolList);
    CString CellText(int marker, COneUsinage* op, double minutes, bool* isNumber, double* number);
    // Empties the report folder and removes it; false when it is still there.
    bool RemoveReportFolder();

    CUsinagesDoc* m_Doc = nullptr;
    int m_ColumnCount = -1;
    std::vector<Column> m_Columns;
    CString m_Formats[COLUMN_MARKERS];
    std::vector<COneUsinage*> m_ToolOrdered;
};

// The markers and their default titles, by index.
const char* Bom_Marker(int index);
const char* Bom_Title(int index);
