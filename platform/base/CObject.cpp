/*
 * Keeps the process-wide list of run-time class records and answers type questions from them.
 * Static registration objects call Register when their object file is initialised and Unregister
 * when they are destroyed. Look-up by name searches that list under its mutex, and creation by
 * name then calls the function pointer held in the record found. Type tests take no lock: they
 * follow base-class pointers from the object's own record, and the down-cast helpers build on that
 * walk.
 */
#include "base/CObject.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "base/misuse.h"

namespace {

// An entry is identified by the address of its record; count is the number of registrations not
// yet undone. The mutex guards the whole vector, counts included.
struct ClassRegistry {
    struct Entry {
        CRuntimeClass* cls;
        int count;
    };
    std::mutex mutex;
    std::vector<Entry> entries; // in registration order
};

// Made on first use and never destroyed, so registrations done during static
// initialisation of any object file, and undone at exit or plug-in unloading,
// always find it alive.
ClassRegistry& Registry()
{
    static ClassRegistry* registry = new ClassRegistry;
    return *registry;
}

} // namespace

// Written out by hand because the macro needs a base class; the null base here is what ends the
// walk in IsDerivedFrom.
CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr};
static const CRuntimeClassRegistration mivoRegistration_CObject(RUNTIME_CLASS(CObject));

CRuntimeClass* CObject::GetThisClass() { return RUNTIME_CLASS(CObject); }
CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

void CObject::Serialize(CArchive&) {}

void CObject::Dump(CDumpContext&) const {}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    if (!pBaseClass)
        return FALSE;
    // Compares record addresses, not names, so two records with equal names are still different
    // classes.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass) {
        if (c == pBaseClass)
            return TRUE;
    }
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(const char* lpszClassName)
{
    if (!lpszClassName)
        return nullptr;
    ClassRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // If several records share a name, the one registered first is returned.
    for (const ClassRegistry::Entry& e : r.entries) {
        if (std::strcmp(e.cls->m_lpszClassName, lpszClassName) == 0)
            return e.cls;
    }
    return nullptr;
}

CObject* CRuntimeClass::CreateObject(const char* lpszClassName)
{
    const CRuntimeClass* c = FromName(lpszClassName);
    return c ? c->CreateObject() : nullptr;
}

void CRuntimeClass::Register(CRuntimeClass* pClass)
{
    if (!pClass || !pClass->m_lpszClassName) {
        ReportMisuse("CRuntimeClass::Register: no class or no class name");
        return;
    }
    ClassRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (ClassRegistry::Entry& e : r.entries) {
        if (e.cls == pClass) {
            ++e.count;
            return;
        }
    }
    r.entries.push_back({pClass, 1});
}

void CRuntimeClass::Unregister(CRuntimeClass* pClass)
{
    ClassRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (auto it = r.entries.begin(); it != r.entries.end(); ++it) {
        if (it->cls == pClass) {
            // Two registrations need two removals: the count goes 2, 1, 0, and the entry goes at
            // 0. An unknown class falls through unchanged.
            if (--it->count == 0)
                r.entries.erase(it);
            return;
        }
    }
}

CObject* AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject)
{
    return pObject && pObject->IsKindOf(pClass) ? pObject : nullptr;
}

CObject* AfxStaticDownCast(CRuntimeClass* pClass, CObject* pObject)
{
    // A null object passes through without a report; only a real object of another class is a
    // misuse.
    if (!pObject || pObject->IsKindOf(pClass))
        return pObject;
    ReportMisuse("STATIC_DOWNCAST: the object is not of the class");
    return nullptr;
}
