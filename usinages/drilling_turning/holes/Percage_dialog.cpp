#include "drilling_turning/holes/Percage_dialog.h"

CPercage_dialog::CPercage_dialog(CWnd* parent) : CUsiDialog(IDD, parent) {}

CPercage_dialog::~CPercage_dialog()
{
    DeletePositions();
    m_DefUsiList.RemoveAll();
}

void CPercage_dialog::DeletePositions()
{
    for (POSITION pos = Positions.GetHeadPosition(); pos;)
        delete Positions.GetNext(pos);
    Positions.RemoveAll();
}

CPercage_dialog& CPercage_dialog::CopyParams(const CPercage_dialog& source)
{
    if (this == &source)
        return *this;
    Radial = source.Radial;
    Comment = source.Comment;
    MachiningType = source.MachiningType;
    VariableDiamsDepths = source.VariableDiamsDepths;
    CUsiDialog::CopyParams(source);
    DeletePositions();
    for (POSITION pos = source.Positions.GetHeadPosition(); pos;)
        Positions.AddTail(new CPosition(*source.Positions.GetNext(pos)));
    return *this;
}
