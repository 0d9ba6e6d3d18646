// The preview block that the document writers put near the top of machining documents (.usi)
// and sketches (.qilo): a line holding "<PREVIEW_DATA", then an 8-byte length (least
// significant byte first), then that many bytes of an encoded picture. One reader for the
// open dialog's preview and the desktop thumbnailer.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The picture bytes of the file's first valid preview block. The file is read in pieces of at
// most 'pieceLength' characters, each ending at a line feed or at that length, and only the
// first 31 pieces are searched. A length of 0, of 4294967295 or more, or not below the file's
// size is skipped and the search goes on after its 8 bytes. Nothing past the picture is read.
// False (the vector emptied) when no block gives the bytes, when the file is no regular file
// or cannot be read. 'path' is a file system (POSIX) path.
bool ReadPreviewBlockImage(const std::string& path, std::size_t pieceLength, std::vector<unsigned char>& image);
