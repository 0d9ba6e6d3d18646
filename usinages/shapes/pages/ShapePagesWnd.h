// The live previews of the shape pages: the document's element tree holds the outline while
// a page is shown; it is emptied when the sheet closes.
#pragma once

class CGrElemTree;
class CMatrix44;

// The tree's elements deleted and the view repainted.
void ShapePreview_Clear();
// The outline placed by the matrix, its extrusion by depth, into the tree (previous preview
// deleted), colour 255, the view fitted to it. The outline's elements are taken.
void ShapePreview_Show(CGrElemTree& outline, const CMatrix44& placement, double depth);
