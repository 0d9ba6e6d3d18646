// Root class of the framework objects, with run-time class information:
// class name, base class, IsKindOf, and creation of an object from its class name.
//
// Declaring a class (in the class body)          Implementing it (in one .cpp)
//   DECLARE_DYNAMIC(C)   run-time class            IMPLEMENT_DYNAMIC(C, Base)
//   DECLARE_DYNCREATE(C) + CreateObject()          IMPLEMENT_DYNCREATE(C, Base)
//   DECLARE_SERIAL(C)    + a schema number          IMPLEMENT_SERIAL(C, Base, schema)
//
// Every IMPLEMENT_ macro enters the class in the process-wide registry when its
// object file is initialised (and takes it out again when a plug-in is unloaded),
// so CRuntimeClass::FromName finds it. An object file of a static library that no
// other code references is left out by the linker, and its classes with it: a
// library whose classes are created by name only must be linked whole
// ($<LINK_LIBRARY:WHOLE_ARCHIVE,lib> in CMake).
#pragma once

#include "base/wintypes.h"

class CArchive;
class CDumpContext;
class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;                       // 0xFFFF: not serialisable
    CObject* (*m_pfnCreateObject)();      // null: no dynamic creation
    CRuntimeClass* m_pBaseClass;          // null for CObject only

    // A new object of the class, or null when the class has no creation function.
    CObject* CreateObject() const;
    // True when this class is pBaseClass or derives from it (through any number of levels).
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;

    // The registered class of that exact name (case-sensitive), or null.
    static CRuntimeClass* FromName(const char* lpszClassName);
    // Creates an object of the registered class of that name; null when unknown or not creatable.
    static CObject* CreateObject(const char* lpszClassName);

    // Entry in the registry; a class registered several times (for example by a host and
    // a plug-in carrying the same object file) stays until the last registration is undone.
    static void Register(CRuntimeClass* pClass);
    static void Unregister(CRuntimeClass* pClass);
};

// Static object of each IMPLEMENT_ macro: registers the class for its lifetime.
class CRuntimeClassRegistration {
public:
    explicit CRuntimeClassRegistration(CRuntimeClass* pClass) : m_pClass(pClass) { CRuntimeClass::Register(pClass); }
    ~CRuntimeClassRegistration() { CRuntimeClass::Unregister(m_pClass); }
    CRuntimeClassRegistration(const CRuntimeClassRegistration&) = delete;
    CRuntimeClassRegistration& operator=(const CRuntimeClassRegistration&) = delete;

private:
    CRuntimeClass* m_pClass;
};

class CObject {
public:
    static CRuntimeClass classCObject;
    static CRuntimeClass* GetThisClass();

    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;
    // Reads or writes the object's record; the root class has nothing to store.
    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const {}
    virtual void Dump(CDumpContext& dc) const;

    // False for a null class.
    BOOL IsKindOf(const CRuntimeClass* pClass) const;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                     \
public:                                                 \
    static CRuntimeClass class##class_name;             \
    static CRuntimeClass* GetThisClass();               \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                   \
    DECLARE_DYNAMIC(class_name)                         \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

// The class record is constant-initialised (it holds only constants and addresses),
// so it is complete before any constructor of any object file runs.
#define MIVO_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, pfnNew)           \
    CRuntimeClass class_name::class##class_name = {                                        \
        #class_name, static_cast<int>(sizeof(class_name)), schema, pfnNew,                  \
        RUNTIME_CLASS(base_class_name)};                                                   \
    CRuntimeClass* class_name::GetThisClass() { return RUNTIME_CLASS(class_name); }        \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); } \
    static const CRuntimeClassRegistration mivoRegistration_##class_name(RUNTIME_CLASS(class_name));

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    MIVO_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                          \
    CObject* class_name::CreateObject() { return new class_name; }                \
    MIVO_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, &class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                    \
    CObject* class_name::CreateObject() { return new class_name; }                \
    MIVO_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, &class_name::CreateObject)

// The object itself when it is of that class or derives from it; null otherwise.
CObject* AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject);
// Same test for a cast that the caller believes always right: a wrong one is
// reported as a misuse and gives null instead of a pointer of the wrong type.
CObject* AfxStaticDownCast(CRuntimeClass* pClass, CObject* pObject);

#define DYNAMIC_DOWNCAST(class_name, object) \
    (static_cast<class_name*>(AfxDynamicDownCast(RUNTIME_CLASS(class_name), object)))
#define STATIC_DOWNCAST(class_name, object) \
    (static_cast<class_name*>(AfxStaticDownCast(RUNTIME_CLASS(class_name), object)))
