// A saved view of the graphic view: name, rotation matrix, translation matrix and scale. The
// record is also the dialog (171) that asks its name, and it writes and reads its
// "SAVED VIEW BEGIN" block in the machining document.
#pragma once

#include "base/CString.h"
#include "geometry/Matrix44.h"
#include "ui/Dialog.h"

class CSaveView : public CDialog {
public:
    enum { IDD = 171, IDC_VIEW_NAME = 1093, kMaxName = 32 };
    // No parent: name empty, both matrices identity.
    explicit CSaveView(CWnd* parent = nullptr);

    // Writes the block. Reading starts after the opening line; see ReadBlock.
    void Serialize(CArchive& ar) override;
    // Reads the block after its opening line. The block ends at "SAVED VIEW END" (true) or
    // at the first line that is neither one of its keys, a comment nor blank: that line is
    // handed back in giveBack and the answer is false, as at the end of the file.
    bool ReadBlock(CArchive& ar, CString* giveBack, bool* gaveBack);

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    CString name;
    CMatrix44 rotation;
    CMatrix44 translation;
    double scale = 1.0;
};
