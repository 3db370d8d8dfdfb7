// The quotation cycle: scroll the old picture off, read and build the next
// quotation, scatter its characters along the bottom and assemble them
// into centred lines.
#pragma once

#include "platform/win31.h"
#include "quotation/quotation.h"

#include <cstdint>
#include <cstdio>

// The reserved palette of the quotations' three colours; the saver window
// creates and deletes it.
extern HPALETTE hpalQuotes;
// The quotation of the running cycle.
extern Quotation* quotTemp;
// Set until the first cycle, which has nothing to scroll away.
extern short bFirstTime;
// The scatter band is the lowest client height / nBottomDivisor rows.
extern short nBottomDivisor;

short ShowNextQuotation(HWND hwnd, FILE* fileInp);
// Puts the cycle's process-wide state back as it is at start: the first
// cycle to come, the generator unseeded, no quotation. For running the cycle
// afresh in one process.
void ResetPresentation();
BOOL InputPending(HWND hwnd);

void ScatterSprites(HWND hwnd, Type type);
short AssembleLines(HDC hdc, Type type, short y, RECT rc);
short ScatterRandom();
// Puts the generator back to its starting state, for ResetPresentation.
void ResetScatterRandom();
// The generator's state, which a later run may go on from.
uint32_t ScatterRandomState();
void SetScatterRandomState(uint32_t ulState);
