/*
 * Turns the command line into an image and a data folder, checks that the image loads, and writes
 * the traced elements as a document into that folder. The document is built in memory first and
 * reaches the disk in a single replacing write. The elements stay the caller's throughout.
 */
#include "img2vec/Img2VecAnswer.h"

#include "base/CArchive.h"
#include "base/CFile.h"
#include "base/filesys.h"
#include "geometry/GrElemTree.h"
#include "operations/GeomPool.h"
#include "shapes/BitmapEx.h"

BOOL Img2Vec_ParseArguments(int argc, char** argv, CString* image, CString* dataFolder)
{
    if (argc < 2 || !argv)
        return FALSE;
    CString img, folder;
    // With two arguments the image comes first; a single one is the folder.
    if (argc >= 3) {
        img = argv[1];
        folder = argv[2];
    } else {
        // "folder\.": the data folder without an image.
        folder = argv[1];
        const int n = folder.GetLength();
        if (n >= 2 && folder[n - 1] == '.' && (folder[n - 2] == '\\' || folder[n - 2] == '/'))
            folder = folder.Left(n - 2);
    }
    // Strips trailing separators but keeps a lone "/".
    while (folder.GetLength() > 1 && (folder.Right(1) == "/" || folder.Right(1) == "\\"))
        folder = folder.Left(folder.GetLength() - 1);
    if (folder.IsEmpty())
        return FALSE;
    // Outputs are written on success alone, and either may be null.
    if (image)
        *image = img;
    if (dataFolder)
        *dataFolder = folder;
    return TRUE;
}

BOOL Img2Vec_CheckPicture(const CString& image, CString* message)
{
    CBitmapEx picture;
    picture.Load(image);
    if (picture.HasPixels())
        return TRUE;
    if (message)
        message->Format("Impossible de lire l'image %s.", image.GetString());
    return FALSE;
}

CString Img2Vec_AnswerPath(const CString& dataFolder) { return dataFolder + "/exchange.usi"; }

BOOL Img2Vec_WriteAnswer(CGrElemTree* elements, const CString& path)
{
    if (!elements)
        return FALSE;
    CMemFile memory;
    {
        CArchive ar(&memory, CArchive::store);
        ar.WriteString("Mivo MACHINING FILE V1.1\n");
        // The pool's own record: the elements borrowed for the writing, handed back after.
        CGeom_pool pool;
        for (POSITION p = elements->GetHeadPosition(); p;)
            pool.geometry->AddTail(elements->GetNext(p));
        pool.Serialize(ar);
        // Empties the pool without deleting the elements, which still belong to the caller's list.
        pool.geometry->RemoveAll();
        ar.WriteString("<sort order v=1.0>\n");
        ar.WriteString("</sort order v=1.0>\n");
        // Flushes the archive's buffer, so the length read below covers the whole text.
        ar.Close();
    }
    const ULONGLONG n = memory.GetLength();
    std::string bytes(static_cast<size_t>(n), '\0');
    memory.SeekToBegin();
    if (n && memory.Read(bytes.data(), static_cast<UINT>(n)) != n)
        return FALSE;
    return WriteFileReplacing(path, bytes);
}
