// SketchUp models (.skp) as wireframes: the edges of faces, curves and loose edges and the 3D
// polylines, placed by the groups and component instances that hold them, scaled to the
// document's unit and sorted onto the model's layers. The model is read through the vendor's
// SDK, seen here through the model interface CSkpApi; this system has no such library (it
// exists for Windows and macOS only), so its backend opens nothing.
#pragma once

#include <string>
#include <vector>

#include "base/CString.h"
#include "base/wintypes.h"
#include "cad_io/FileTypes.h"

class CArchive;
class CGrElemTree;
class CImportReport;
class CMatrix44;

// A handle of an object of the model (model, layer, entities, group, instance, definition,
// face, curve, edge, vertex, 3D polyline, drawing element); null is none.
typedef const void* SkpRef;

struct SkpColor {
    unsigned char red = 0, green = 0, blue = 0, alpha = 255;
};

struct SkpPoint {
    double x = 0, y = 0, z = 0;  // inches, as the SDK gives every length
};

// The calls of the SDK that the import makes (the SDK's names in the comments). Each list is
// what a counting call and its fetching call give together.
class CSkpApi {
public:
    virtual ~CSkpApi() = default;
    // False when this system has no library to read .skp models.
    virtual bool Available() const = 0;
    virtual void Initialize() = 0;  // SUInitialize
    virtual void Terminate() = 0;   // SUTerminate
    // SUModelCreateFromFile with a UTF-8 path: 0 when the model is open.
    virtual int CreateModelFromFile(SkpRef* model, const std::string& utf8Path) = 0;
    virtual void ReleaseModel(SkpRef model) = 0;  // SUModelRelease
    virtual std::vector<SkpRef> Layers(SkpRef model) = 0;
    virtual std::string LayerName(SkpRef layer) = 0;  // UTF-8
    // SULayerGetMaterial and SUMaterialGetColor; false when the layer has no material.
    virtual bool LayerColor(SkpRef layer, SkpColor* colour) = 0;
    virtual bool LayerVisible(SkpRef layer) = 0;
    virtual int ModelUnits(SkpRef model) = 0;  // 0 in, 1 ft, 2 mm, 3 cm, 4 m: the display unit
    virtual SkpRef ModelEntities(SkpRef model) = 0;
    virtual std::vector<SkpRef> Groups(SkpRef entities) = 0;
    virtual SkpRef GroupElement(SkpRef group) = 0;
    virtual SkpRef GroupEntities(SkpRef group) = 0;
    virtual void GroupTransform(SkpRef group, double m[16]) = 0;
    virtual std::vector<SkpRef> Instances(SkpRef entities) = 0;
    virtual SkpRef InstanceElement(SkpRef instance) = 0;
    virtual SkpRef InstanceDefinition(SkpRef instance) = 0;
    virtual SkpRef DefinitionEntities(SkpRef definition) = 0;
    virtual void InstanceTransform(SkpRef instance, double m[16]) = 0;
    virtual std::vector<SkpRef> Faces(SkpRef entities) = 0;
    virtual SkpRef FaceElement(SkpRef face) = 0;
    virtual std::vector<SkpRef> FaceEdges(SkpRef face) = 0;
    virtual std::vector<SkpRef> Curves(SkpRef entities) = 0;
    virtual int CurveType(SkpRef curve) = 0;  // 1 = arc
    virtual std::vector<SkpRef> CurveEdges(SkpRef curve) = 0;
    virtual std::vector<SkpRef> StandAloneEdges(SkpRef entities) = 0;
    // SUEdgeGetCurve: 0 when the edge belongs to a curve, given in curve.
    virtual int EdgeCurve(SkpRef edge, SkpRef* curve) = 0;
    virtual std::vector<SkpRef> Polyline3ds(SkpRef entities) = 0;
    virtual SkpRef PolylineElement(SkpRef polyline) = 0;
    virtual std::vector<SkpPoint> PolylinePoints(SkpRef polyline) = 0;
    virtual SkpRef EdgeElement(SkpRef edge) = 0;
    virtual SkpRef EdgeStart(SkpRef edge) = 0;
    virtual SkpRef EdgeEnd(SkpRef edge) = 0;
    virtual SkpPoint VertexPosition(SkpRef vertex) = 0;
    virtual bool ElementHidden(SkpRef element) = 0;
    virtual SkpRef ElementLayer(SkpRef element) = 0;
};

// The backend of this system: no library, no model opens.
CSkpApi& SkpSystemApi();

// One layer of the model.
struct SkpLayerRecord {
    char name[2048] = {};  // Windows-1252 (from the model's UTF-8; a missing character is "?")
    int color = 0;         // 0x00BBGGRR, -1 when the layer's material is pure white or none
    BYTE visible = 0;
    int count = 0;  // imported drawing elements found on it
    SkpRef layer = nullptr;
};

constexpr int SKP_NO_LAYER = -2147483647 - 1;  // no inherited layer index

// Reads the model of the archive's file into out and the layer table; 0 when the model was
// read, 1 when no model could be made of the file (nothing imported). On this system the
// report's message says that the format is not supported. inch: 1 for a document in inches.
int ImportSkpFile(CArchive& ar, CGrElemTree* out, std::vector<SkpLayerRecord>* layers, int inch,
                  CSkpApi* api = nullptr, CImportReport* report = nullptr);
// The same from a path and a given model interface (no message of its own).
int ImportSkpModel(CSkpApi& api, const char* path, CGrElemTree* out, std::vector<SkpLayerRecord>* layers, int inch,
                   CImportReport* report = nullptr);

// Length factor from the SDK's inches into the document's unit.
double SkpUnitFactor(int inch);

// Text of the system's ANSI code page (Windows-1252) as UTF-8.
std::string AnsiToUtf8(const char* text);

// The layer index of a drawing element (its record counted once more), or -1; visible is false
// and the index -1 when it is hidden.
int SkpElementLayer(CSkpApi& api, SkpRef element, std::vector<SkpLayerRecord>& layers, bool* visible);

void SkpWalkEntities(CSkpApi& api, CGrElemTree* out, SkpRef entities, const CMatrix44& matrix,
                     std::vector<SkpLayerRecord>& layers, int inherited, CImportReport* report = nullptr);

// An edge run of the curve type (1 = arc, else simple) into arcs, segments and polylines.
void SkpConvertEdges(CSkpApi& api, int curveType, const std::vector<SkpRef>& edges, CGrElemTree* out,
                     const CMatrix44& matrix, std::vector<SkpLayerRecord>& layers, int inherited);
