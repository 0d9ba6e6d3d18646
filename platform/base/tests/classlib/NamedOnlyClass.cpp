// A class that no code refers to: reachable only through its name in the registry.
#include "base/CObject.h"

class CNamedOnlyClass : public CObject {
    DECLARE_DYNCREATE(CNamedOnlyClass)
public:
    int m_value = 42;
};

IMPLEMENT_DYNCREATE(CNamedOnlyClass, CObject)
