// Img2Vec, the image converter that Mivo starts on a picture it opens: "Img2Vec image
// dataFolder" (or "Img2Vec dataFolder\." for a picture chosen here). OK writes the result
// into dataFolder/exchange.usi; "Annuler" writes nothing.
#include <clocale>

#include "base/filesys.h"
#include "base/msgbox.h"
#include "img2vec/Img2VecAnswer.h"
#include "img2vec/Img2VecDlg.h"
#include "ui/CommonDialogs.h"
#include "ui/WinApp.h"

int main(int argc, char** argv)
{
    CWinApp app("Img2Vec");
    AfxInitUi(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    CString image, folder;
    if (!Img2Vec_ParseArguments(argc, argv, &image, &folder)) {
        AfxMessageBox("Img2Vec image dossier_de_donnees", MB_OK | MB_ICONEXCLAMATION);
        return 2;
    }
    if (image.IsEmpty()) {
        CFileDialog open(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                         "Images|*.png;*.jpg;*.jpeg;*.jpe;*.bmp;*.gif;*.tif;*.tiff;*.pbm;*.pgm;*.ppm;*.pnm||");
        if (open.DoModal() != IDOK)
            return 0;
        image = open.GetPathName();
    }
    CString problem;
    if (!Img2Vec_CheckPicture(image, &problem)) {
        AfxMessageBox(problem, MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    CImg2VecDlg dialog(image);
    app.m_pMainWnd = &dialog;
    const INT_PTR answer = dialog.DoModal();
    app.m_pMainWnd = nullptr;
    if (answer != IDOK)
        return 0;
    const CString path = Img2Vec_AnswerPath(folder);
    if (!Img2Vec_WriteAnswer(&dialog.Result(), path)) {
        CString text;
        text.Format("Impossible d'\xe9" "crire le fichier %s.", path.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    return 0;
}
