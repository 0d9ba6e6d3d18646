// The element "Edition" command: the editor that fits the element the active pick mode holds
// first. Only the work plane's editor is known here; other elements open nothing.
#pragma once

class CUsinagesDoc;

// True when an editor was opened and closed with OK (the document is then marked modified
// and its views updated).
bool EditSelectedElement(CUsinagesDoc* doc);
