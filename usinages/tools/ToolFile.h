// The tool record "<Tool>" with its parameter block "<params>" and its cutting-conditions
// block "<cut_conditions>" (written by CCutConditions::Serialize), as stored in the tool
// database file and in the machining document. Lines end with a single line feed.
//
// Texts between quotes go through the shared record-text helper, so descriptions and holder
// texts that hold a double quote or a line break round-trip; texts without them are written
// exactly as typed. Readers never report errors: unknown lines end a block, missing values
// leave what the tool held.
#pragma once

class CArchive;
class CTool;

// Storing writes the whole record; loading starts after the "<Tool>" line (read by the
// caller) and reads up to and including "</Tool>".
void Tool_Serialize(CTool& tool, CArchive& ar);
// Storing writes the "<params>" block; loading reads the lines after its opening line up to
// the first line that is none of the block's, which it consumes.
void ToolParams_Serialize(CTool& tool, CArchive& ar);
