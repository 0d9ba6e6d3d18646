#include "milling/PathContext.h"

CPathContext::~CPathContext()
{
    profileSet.Clear(true);
}
