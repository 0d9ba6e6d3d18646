/*
 * Passes a sketch to the host and back through two files of fixed name. RunPageSketcher resets the
 * reply, clears old files, writes the sketch, waits for the host, then reads and deletes what it
 * finds, so leftovers of an earlier run cannot pass for a result.
 */
#include "tools/pages/PageSketcher.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "base/filesys.h"
#include "geometry/GrElemTree.h"
#include "operations/SketchHandOver.h"

namespace {

bool WriteBytes(const CString& path, const std::vector<BYTE>& bytes)
{
    FILE* f = std::fopen(ToPosixPath(path.GetString()).c_str(), "wb");
    if (!f)
        return false;
    // An empty vector skips fwrite; n is 0 and matches the size, so an empty file counts as
    // written.
    const size_t n = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
    // fclose comes first: it flushes, may fail, and must also run after a short write.
    return std::fclose(f) == 0 && n == bytes.size();
}

bool ReadBytes(const CString& path, std::vector<BYTE>& bytes)
{
    std::ifstream f(ToPosixPath(path.GetString()), std::ios::binary);
    if (!f)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

bool RunPageSketcher(const std::vector<BYTE>& sketch, const CGrElemTree* profile, CPageSketchReply& reply)
{
    reply = CPageSketchReply();
    CSketcherHost* host = GetSketcherHost();
    if (!host)
        return false;
    if (sketch.empty() && profile && profile->GetCount() > 1)
        return false;
    const CString qilo = ExchangeFilePath("exchange.qilo");
    const CString usi = ExchangeFilePath("exchange.usi");
    DeleteFile(qilo);
    DeleteFile(usi);
    CString file;
    if (!sketch.empty()) {
        if (!WriteBytes(qilo, sketch)) {
            DeleteFile(qilo);
            return false;
        }
        file = qilo;
    }
    host->RunSketcher(file);
    if (PathFileExists(qilo)) {
        reply.hasSketch = ReadBytes(qilo, reply.sketch);
        DeleteFile(qilo);
    }
    // Owned here until given to the reply; nulling read then keeps the cleanup below from deleting
    // the caller's tree.
    auto* read = new CGrElemTree;
    if (ReadExchangeUsi(*read)) {
        reply.hasGeometry = true;
        if (!read->IsEmpty()) {
            reply.elements = read;
            read = nullptr;
        }
        DeleteFile(usi);
    }
    if (read) {
        read->DeleteAll();
        delete read;
    }
    return true;
}
