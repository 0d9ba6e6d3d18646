// The main program's side of the sketch model: the operations that build a sketch for the
// sketcher, and the writer of the sketch file (length-prefixed record lines enciphered with
// Blowfish, the texts of text and drawing entities in plain).
#pragma once

#include "Quillo/sketch.h"
#include "base/CString.h"

// The parameter's value by its key (the cache slot first, then the table); nothing when none.
void SetParamValue(double value, hParam key);
void SetPointParams(double x, double y, hPoint point);
// Appends a parameter with its saved value (0 without one). False for a key already there
// (an internal error) or a full table (refused: the sketch is not handed over).
bool AddParam(hParam key);
bool AddPoint(hPoint key);
bool AddLine(hLine key);
// The origin and the two axes of the reference entity.
void SetReferenceParams();
// The parameter, point and line tables rebuilt from the entities; values kept.
void RebuildParams();
// The record copied in with the next id and layer 1; the id, 0 when the table is full.
hEntity AddEntity(const SketchEntity& record);
// A new entity of the kind with its points, lines and parameters; 0 for a full table or a
// kind missing from the table.
hEntity AddEntityOfKind(int kind);
// The record copied in with the next id and layer 1; false when the table is full.
bool AddConstraint(const SketchConstraint& record);
void ClearConstraintRecord(SketchConstraint& record);
// A coincidence of two points; an internal error (nothing added) when they are one.
bool AddCoincidentConstraint(hPoint a, hPoint b);

// The model emptied for a new hand-over (refusal and error counts included).
void SketchReset();
// A table limit or an unknown kind was met since the last reset: the hand-over is refused
// (the message was shown) and the program goes on.
bool SketchHandOverRefused();

// The pass phrase of the cipher: the setting "SketchPassPhrase" of the maker's key, read by
// this writer and the sketcher's reader, with the format's phrase as its default.
CString SketchPassPhrase();
// 1 written; 0 when the file cannot be created or written, or the hand-over was refused
// (nothing is left then).
int WriteSketchFile(const char* path);
