// The sketcher run of a definition page or phase dialog: its sketch handed over as the
// exchange sketch file, the sketcher run and waited for, and what that run left in the exchange
// folder read back.
#pragma once

#include <vector>

#include "base/wintypes.h"

class CGrElemTree;

struct CPageSketchReply {
    // The exchange sketch file was there after the run: its whole content.
    bool hasSketch = false;
    std::vector<BYTE> sketch;
    // The exchange geometry file could be opened: its elements (owned by the caller; none when
    // the file held none).
    bool hasGeometry = false;
    CGrElemTree* elements = nullptr;
};

// The sketch given: the sketch bytes when there are some, else nothing for a profile of at most
// one element (the sketcher starts a new sketch). Both exchange files are removed before the
// run and after they are read, so that only what this run left is read back; the sketcher is
// not started when the sketch bytes cannot be written, nor without the sketcher host, nor for a
// profile of several elements without sketch bytes (their conversion into a sketch is the sketch
// writer's, not built); false then, with nothing read.
bool RunPageSketcher(const std::vector<BYTE>& sketch, const CGrElemTree* profile, CPageSketchReply& reply);
