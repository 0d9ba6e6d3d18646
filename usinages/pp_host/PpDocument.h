// What the post-processing host reads of its document and of the application's
// start-up configuration. The machining document implements it and registers
// itself with Pp.Set_Handle(static_cast<CPpDocument*>(doc)) when it is constructed:
// CPp::Handle holds that base pointer.
#pragma once

#include "base/CString.h"
#include "base/collections.h"
#include "geometry/Vector.h"

class CMatrix44;
class COneUsinage;
class CGrElemTree;
class CReferentiel;
class CToolListPage;
struct MachineProperties;
struct MachMecaProperties;
struct MachFilesProperties;
struct MachAxisProperties;

typedef CTypedPtrList<CObList, COneUsinage*> CPpUsinageList;

class CPpDocument {
public:
    virtual ~CPpDocument();
    // The "options" attribute of the post-processor setting of the document's machine.
    virtual CString GetPpOptions() const = 0;
    // The number of the document's machine.
    virtual int GetMachineNumber() const = 0;
    // The data folder of the start-up configuration, without a trailing separator.
    virtual CString GetDataFolder() const = 0;

    // Every operation (the geometry pool first), and the machining-order list.
    virtual CPpUsinageList& GetUsinageList() = 0;
    virtual CPpUsinageList& GetMachiningOrder() = 0;
    // The document's copies of the active machine's records.
    virtual const MachineProperties& GetMachineProperties() const = 0;
    virtual const MachMecaProperties& GetMecaProperties() const = 0;
    virtual const MachFilesProperties& GetFilesProperties() const = 0;
    virtual const MachAxisProperties& GetAxisProperties() const = 0;
    // The document's tool table (the tools the operations use).
    virtual CToolListPage& GetToolTable() = 0;
    // The default frame, used when an operation has none.
    virtual CReferentiel* GetDefaultRef() = 0;
    // The program origin point.
    virtual CVector GetProgramOrigin() const = 0;
    // The document's full path; empty when it has none.
    virtual CString GetDocumentPath() const = 0;
    // The path list that the element queries read; set by the post-processing run for
    // its duration, none otherwise.
    virtual CGrElemTree* GetCurrentPathList() const = 0;
    virtual void SetCurrentPathList(CGrElemTree* list) = 0;
    // From the start-up configuration: the program folder (without a trailing
    // separator) and the unit setting (0 millimetres, 1 inches), which is the unit the
    // document holds its lengths in.
    virtual CString GetProgramFolder() const = 0;
    virtual int GetUnitSetting() const = 0;
    // A bare file name or a relative path joined to the data folder, in place.
    virtual void ResolveDataPath(CString& path) const = 0;

    // The kinematics of the document's machine: the angles of its two rotary axes that
    // bring the tool axis onto the spindle (false, angles untouched, when there is none),
    // and the rotations of those axes by two angles applied to a matrix.
    virtual bool RotaryAngles(const CVector& position, const CVector& toolAxis, double* angle1,
                              double* angle2) = 0;
    virtual void RotaryAxesMatrix(CMatrix44& matrix, double angle1, double angle2) = 0;
};
