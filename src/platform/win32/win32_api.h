#pragma once

// windows.h for the program's Win32 files. Some of its macros rename our own names (the Unicode
// switch turns MessageBox into MessageBoxW, ChooseFont into ChooseFontW; Yield is a macro of
// nothing): they go, and the Win32 calls are made by their W names.

#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <commdlg.h>

#undef ChooseFont
#undef MessageBox
#undef Yield
