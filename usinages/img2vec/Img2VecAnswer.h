// The converter's answer to Mivo: the element list as a machining document, exchange.usi in
// the data folder that Mivo names on the command line.
#pragma once

#include "base/CString.h"

class CGrElemTree;

// The data folder and the image of the command line: "image folder" or "folder\." alone
// (no image). FALSE when the arguments name no folder.
BOOL Img2Vec_ParseArguments(int argc, char** argv, CString* image, CString* dataFolder);
// Whether the picture loads; otherwise the message the converter shows
// ("Impossible de lire l'image <file>.").
BOOL Img2Vec_CheckPicture(const CString& image, CString* message);
// The answer's path in the data folder.
CString Img2Vec_AnswerPath(const CString& dataFolder);
// The document: its header, the elements in a geometry block (each with its attributes) and
// the machining order's end; written to a new file that replaces the old one only once it is
// complete. FALSE when it cannot be written (no file is left then).
BOOL Img2Vec_WriteAnswer(CGrElemTree* elements, const CString& path);
