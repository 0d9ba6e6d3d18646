// The end of a run started by Mivo: the sketch saved back into exchange.qilo and its
// drawable geometry into exchange.usi in the exchange folder, or no exchange.qilo at all.
#pragma once

#include "base/CString.h"

#include <string>

// exchange.usi's text for the current sketch: two CR LF lines per exported entity (segments,
// circles and arcs that are not construction entities), in table order.
std::string ExchangeUsiText();
// Written under a temporary name in the file's folder and renamed over it once whole; false
// (nothing left under the name) when any write fails.
bool WriteExchangeUsi(const char* path);
// The exchange folder of the command-line argument: its folder with the trailing separator
// ("/data/." and "/data/exchange.qilo" give "/data/").
CString ExchangeFolder(const CString& argument);

class CMainFrame;
// "Sauver et retourner à Mivo": exchange.qilo (preview included) and exchange.usi, then the
// frame closes. A save or a write that fails leaves the sketcher open (a message names the
// file). FALSE when it stayed open.
BOOL SaveAndReturn(CMainFrame* frame);
// "Retourner à Mivo sans sauver": closes at once when nothing was committed since the load,
// else asks; Yes deletes exchange.qilo and closes without a second question.
void ReturnWithoutSaving(CMainFrame* frame);
