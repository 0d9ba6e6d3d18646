/*
 * Gives the cycle pages their shared behaviour: a validation that accepts, the copy of strategy
 * and comment, and help on F1.
 */
#include "tools/CyclesUsi.h"

#include "drilling_turning/holes_dialog/Transformation.h"

CDefinitionListCells::~CDefinitionListCells() = default;

CCyclesUsi::CCyclesUsi(UINT templateId, CWnd* parent) : CTabPageSSL(templateId, parent) {}

CCyclesUsi::~CCyclesUsi() = default;

bool CCyclesUsi::Validate(CTool*)
{
    return true;
}

// The milling page calls this first, then copies its own fields.
void CCyclesUsi::CopyFrom(const CCyclesUsi& other)
{
    if (&other == this)
        return;
    strategy = other.strategy;
    comment = other.comment;
}

void CCyclesUsi::RegisterHandlers(CHandlerTable& table)
{
    CTabPageSSL::RegisterHandlers(table);
    table.OnMessage(WM_HELP, [this](WPARAM, LPARAM) {
        Hole_Show_Help(static_cast<UINT>(GetDialogId()));
        return LRESULT(TRUE);
    });
}
