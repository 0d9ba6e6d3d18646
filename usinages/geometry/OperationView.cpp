/*
 * Keeps a bare pointer to the installed view and never deletes it.
 */
#include "geometry/OperationView.h"

namespace {

const COperationView* g_operationView = nullptr;

} // namespace

COperationView::~COperationView() = default;

const COperationView* GetOperationView()
{
    return g_operationView;
}

void SetOperationView(const COperationView* view)
{
    g_operationView = view;
}
