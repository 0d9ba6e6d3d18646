// The creation interface that dxflib calls while it reads a drawing (internal to the import).
#pragma once

#include <dl_creationadapter.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "geometry/Matrix44.h"
#include "geometry/Vector.h"

class CDxfImport;
class CGraphicElem;

class dxf_adapter : public DL_CreationAdapter {
public:
    dxf_adapter() = default;
    ~dxf_adapter() override;

    void SetImport(CDxfImport* import) { m_Import = import; }

    void processCodeValuePair(unsigned int groupCode, const std::string& groupValue) override;
    void setVariableString(const std::string& key, const std::string& value, int code) override;
    void addLayer(const DL_LayerData& data) override;
    void addLinetype(const DL_LinetypeData& data) override;
    void addBlock(const DL_BlockData& data) override;
    void endBlock() override;
    void addPoint(const DL_PointData& data) override;
    void addLine(const DL_LineData& data) override;
    void addArc(const DL_ArcData& data) override;
    void addCircle(const DL_CircleData& data) override;
    void addEllipse(const DL_EllipseData& data) override;
    void addPolyline(const DL_PolylineData& data) override;
    void addVertex(const DL_VertexData& data) override;
    void endSequence() override;
    void addSpline(const DL_SplineData& data) override;
    void addControlPoint(const DL_ControlPointData& data) override;
    void addFitPoint(const DL_FitPointData& data) override;
    void addKnot(const DL_KnotData& data) override;
    void addInsert(const DL_InsertData& data) override;
    void addMText(const DL_MTextData& data) override;
    void addMTextChunk(const std::string& text) override;
    void addText(const DL_TextData& data) override;
    void endEntity() override;

    // Colour and layer of the current attributes, then the object-coordinate matrix when the
    // entity is given in object coordinates.
    void ApplyAttributes(CGraphicElem* e, bool objectCoordinates = true);
    // Into the block being defined, else into the import's list.
    void AddEntity(CGraphicElem* e);
    // Index of the first layer of that name, marked used; -1 when none.
    int FindLayer(const std::string& name);
    // The line style of an entity with that line type name on that layer: the index of the
    // line type (marked used) when it has a dash pattern; -1 for a continuous line, BYBLOCK
    // and unknown names.
    int FindLineType(const std::string& name, int layer);
    // Object-coordinate to world matrix of the current extrusion direction.
    CMatrix44 GetExtrusionMatrix();

    // Places the references whose block was defined after them; reports the missing ones.
    void Finish();
    // Appends the elements read to the import's list, indexed at once.
    void HandOver();

private:
    // What an entity of a block takes from the reference that places it: its colour and line
    // type when they are BYBLOCK, its layer when it is on layer "0" (and with it that layer's
    // line type when its own is BYLAYER).
    struct ByBlock {
        bool colour = false, lineType = false, layerZero = false, lineTypeByLayer = false;
    };
    // A reference's colour, layer and line style as it places its block.
    struct Placing {
        int colour = -1, layer = -1, style = -1;
    };
    struct Insert {
        DL_InsertData data{"", 0, 0, 0, 1, 1, 1, 0, 1, 1, 0, 0};
        CMatrix44 ocs;
        int colour = -1;
        int layer = -1;
        int style = -1;
        ByBlock byBlock;
    };
    struct Item {
        CGraphicElem* elem = nullptr;  // owned by the block
        int insert = -1;               // or an index into the block's inserts
        ByBlock byBlock;
    };
    struct Block {
        CVector base{0, 0, 0};
        std::vector<Item> items;
        std::vector<Insert> inserts;
    };

    std::string Text(const std::string& s) const;
    void FinishPolyline();
    void ResetPolyline();
    void ResetSpline();
    Insert MakeInsert(const DL_InsertData& data);
    // Copies of the block's elements through the reference's matrices into the list.
    void PlaceInsert(const Insert& ins, const CMatrix44& outer, int depth, const Placing* from = nullptr);
    void PlaceBlock(const Block& b, const CMatrix44& m, bool uniform, int depth, const Placing& by);
    ByBlock CurrentByBlock();
    void SkipKind(const char* kind);

    CDxfImport* m_Import = nullptr;
    bool m_Utf8 = false;
    // The elements read, in their order, until HandOver.
    std::vector<CGraphicElem*> m_Read;

    // Group pairs: the entity whose data dxflib is finishing is the one named before the last
    // 0 group.
    std::string m_Section;
    bool m_SectionNameNext = false;
    bool m_BlockNameNext = false;
    std::string m_PairBlock;  // the block whose pairs are being read
    std::map<std::string, std::vector<std::pair<std::string, int>>> m_BlockSkipped;
    std::string m_Current, m_Finishing;
    // An MTEXT's rotation groups as written: dxflib's own reading of group 50 depends on a
    // member it leaves unset.
    struct TextRotation {
        bool hasAngle = false, hasDirection = false;
        double degrees = 0, dx = 0, dy = 0;
    };
    TextRotation m_CurrentRotation, m_FinishingRotation;
    // The 250-character pieces (group 3) of an MTEXT ahead of its last piece (group 1).
    std::string m_CurrentChunks, m_FinishingChunks;
    int m_CurrentVertexFlags = 0, m_FinishingVertexFlags = 0;
    // The dash lengths (group 49) of a line type as written.
    std::vector<double> m_CurrentDashes, m_FinishingDashes;
    // The line type name of each layer, by the layer's index.
    std::vector<std::string> m_LayerLineTypes;
    int m_FaceRecords = 0;

    // Entity under construction.
    enum { KIND_NONE, KIND_POLYLINE, KIND_SPLINE } m_Kind = KIND_NONE;
    DL_PolylineData m_Poly{0, 0, 0, 0};
    bool m_PolyOld = false;   // POLYLINE with VERTEX entities, ended by SEQEND
    bool m_PolyMesh = false;  // polygon or polyface mesh: not imported
    bool m_PolyObject = true; // in object coordinates (not a 3D polyline)
    std::vector<double> m_Vertices;  // x, y, z, bulge
    DL_SplineData m_Spline{0, 0, 0, 0, 0};
    std::vector<double> m_Knots;
    std::vector<C4dVector> m_Control;
    std::vector<CVector> m_Fit;
    size_t m_KnotIndex = 0, m_ControlIndex = 0;

    // Blocks.
    std::map<std::string, Block> m_Blocks;
    Block* m_Block = nullptr;  // the block being defined
    std::vector<Insert> m_Deferred;
    std::set<std::string> m_Active;  // blocks being placed (cycle guard)
    bool m_DepthReported = false;
    long long m_Placed = 0;  // copies made for block references
    std::set<std::string> m_CycleReported;
};
