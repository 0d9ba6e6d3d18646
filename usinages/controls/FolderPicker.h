// Choosing a folder with the open-file dialog: folders only, a folder edit with type-ahead
// completion in place of the file name, "Selectionner" in place of Open. The result always
// ends with a back-slash.
#pragma once

#include "ui/CommonDialogs.h"
#include "ui/Controls.h"

class CFolderPickerDialog;

class CFolderPickerEdit : public CEdit
{
public:
    CFolderPickerDialog* dialog = nullptr;
    void RegisterHandlers(CHandlerTable& table) override;

private:
    void OnEnter();
    // After an insertion or deletion: navigation on roots and folders, then type-ahead.
    void AfterChange(bool typeAhead);
};

class CFolderPickerDialog : public CFileDialog
{
public:
    CFolderPickerDialog(LPCTSTR folder = nullptr, LPCTSTR extraFilter = nullptr, CWnd* parent = nullptr);

    CString folder;   // the result after OK, with its trailing "\"
    CString filter;
    CFolderPickerEdit folderEdit;   // id 181
    CButton selectButton;           // id 182

    void OnInitDone() override;
    void OnFolderChange() override;
    void RegisterHandlers(CHandlerTable& table) override;

    // Moves the dialog into the folder named by the text.
    void NavigateTo(const CString& text);
    // The "Selectionner" button.
    void Select();

protected:
    // The folder edit and "Selectionner" stay in the places of the name box and Open.
    void PlaceControls(int cx, int cy) override;

private:
    friend class CFolderPickerEdit;
    void Refuse(const CString& message);
    CString m_initial;
};
