// The hand-over of an operation's profile to the sketcher and back: what the operations need
// of the application (the exchange folder and the sketcher's run), and the reading of the
// geometry that the sketcher returns.
#pragma once

#include "base/CString.h"

class CGrElemTree;
class CGraphicElem;
class COneUsinage;

class CSketcherHost {
public:
    virtual ~CSketcherHost() = default;
    // The folder of exchange.qilo and exchange.usi.
    virtual CString GetExchangeFolder() = 0;
    // Runs the sketcher on the sketch file (empty: a new sketch in the exchange folder) and
    // returns when it has ended.
    virtual void RunSketcher(const CString& file) = 0;
    // The profile converted into a new sketch written to the file (plane mode 1: the lathe's
    // plane); false when nothing was written.
    virtual bool WriteProfileSketch(CGrElemTree* /*elements*/, int /*planeMode*/, const CString& /*file*/)
    {
        return false;
    }
};
CSketcherHost* GetSketcherHost();
void SetSketcherHost(CSketcherHost* host);

// "<exchange folder>\<name>".
CString ExchangeFilePath(const char* name);
// Reads the element records of exchange.usi up to its end (or an "ENDOFFILE" line) into the
// list (nothing when a record is damaged); false when the file cannot be opened.
bool ReadExchangeUsi(CGrElemTree& list);

// The first element of the list with that number (the sketcher returns each element with the
// number of the element it comes from); none.
CGraphicElem* FindElemByNumber(CGrElemTree* elements, int number);
