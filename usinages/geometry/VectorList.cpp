/*
 * Defines the run-time class data naming CPtrList as base of CVectorList.
 */
#include "geometry/VectorList.h"

IMPLEMENT_DYNAMIC(CVectorList, CPtrList)
