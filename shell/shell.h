// The saver shell's own parts, shared by its files.
#pragma once

#include "platform/win31.h"

#include <cstdio>

extern char szDovrelinInp[144];
extern char szDvhebrewTTF[144];
extern char szDvhebrewFOT[144];
extern FILE* fileInp;
extern const char szAppName[];

BOOL RegisterSaverClass(HINSTANCE hInstance);
// Drops waiting keyboard and mouse messages, then runs the message loop
// until the quit message; its wParam is the result.
int RunSaver();
BOOL InitSaver(HINSTANCE hInstance, int nCmdShow);
// Closes the quotation stream, takes the font out of the font table and
// deletes the three files: the end of the saver window's life.
void RemoveInstalled();

LRESULT CALLBACK MAINWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
