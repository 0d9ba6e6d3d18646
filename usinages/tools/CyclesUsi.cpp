#include "tools/CyclesUsi.h"

CDefinitionListCells::~CDefinitionListCells() = default;

CCyclesUsi::CCyclesUsi(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

CCyclesUsi::~CCyclesUsi() = default;

bool CCyclesUsi::Validate(CTool*)
{
    return true;
}

void CCyclesUsi::CopyFrom(const CCyclesUsi& other)
{
    if (&other == this)
        return;
    strategy = other.strategy;
    comment = other.comment;
}
