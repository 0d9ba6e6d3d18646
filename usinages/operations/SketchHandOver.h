// The hand-over of an operation's profile to the sketcher and back: what the operations need
// of the application (the exchange folder and the sketcher's run), and the reading of the
// geometry that the sketcher returns.
#pragma once

#include "base/CString.h"

class CGrElemTree;
class COneUsinage;

class CSketcherHost {
public:
    virtual ~CSketcherHost() = default;
    // The folder of exchange.qilo and exchange.usi.
    virtual CString GetExchangeFolder() = 0;
    // Runs the sketcher on the sketch file (empty: a new sketch in the exchange folder) and
    // returns when it has ended.
    virtual void RunSketcher(const CString& file) = 0;
};
CSketcherHost* GetSketcherHost();
void SetSketcherHost(CSketcherHost* host);

// "<exchange folder>\<name>".
CString ExchangeFilePath(const char* name);
// Reads the element records of exchange.usi up to "ENDOFFILE" into the list; false when the
// file cannot be opened.
bool ReadExchangeUsi(CGrElemTree& list);
