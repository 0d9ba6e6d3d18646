// What the geometry's drawing and picking read of the document's operations, which stand above
// them: the operations implement it and install the one instance (operations/OneUsinage.cpp,
// when the program starts); with none installed no operation exists and the answers are
// those of "no operation".
#pragma once

class CDocDrawState;
class COneUsinage;
class CReferentiel;

class COperationView {
public:
    virtual ~COperationView();
    // A profile (its elements lie in its work plane) rather than plain geometry.
    virtual bool IsMachinable(const COneUsinage& op) const = 0;
    // The document's geometry pool (its elements keep their own frames).
    virtual bool IsGeometryPool(const COneUsinage& op) const = 0;
    // The operation's work plane.
    virtual CReferentiel* GetWorkPlane(const COneUsinage& op) const = 0;
    // Deletes the OpenGL display lists of the document's operations the view shows.
    virtual void DeleteGLLists(CDocDrawState& doc) const = 0;
};

const COperationView* GetOperationView();
void SetOperationView(const COperationView* view);
