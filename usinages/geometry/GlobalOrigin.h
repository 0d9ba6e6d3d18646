// The process-wide global origin: the program origin expressed in the local coordinates of
// the tool path being relinked. The relinking sets it before it resolves a path's moves;
// moves of the reference kinds read it.
#pragma once

void SetGlobalOrigin(double x, double y, double z);
void GetGlobalOrigin(double& x, double& y, double& z);
