// Mivo's side of the sketcher's run: the exchange folder (the folder temp of the data folder)
// and the sketcher program started in Mivo's place, the main window hidden until it ends.
#pragma once

#include "base/CString.h"

// The exchange folder: the data folder followed by "\temp" ("temp" after a separator).
CString GetExchangeFolder();
// The sketcher program: "<program folder>/quillo".
CString GetSketcherProgram();
// Starts the sketcher on the file (empty: a new sketch, the argument "<exchange folder>\.")
// and waits for it to end with the main window hidden.
void RunSketcher(const CString& file);
// Installs the document's sketcher services for the operations.
void SketchExchange_Install();
