// Geometry drawn in the sketcher: free elements into the geometry pool, and new built
// milling and turning profiles, drawn from nothing or from a sketch shape.
#include "frame/MainFrame.h"

void CMainFrame::RegisterSketchCommands() {}
void CMainFrame::OnDrawWithSketcher() {}
void CMainFrame::OnNewSketchContour() {}
void CMainFrame::NewSketchContourFromShape(CString) {}
void CMainFrame::OnNewParametricProfile() {}
void CMainFrame::NewParametricProfileFromShape(CString) {}
