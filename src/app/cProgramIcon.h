#pragma once
// The program's icon: three book spines on a shelf, drawn at any size. The splash screen, the about box,
// the desktop's icon theme and the installed icons all come from this one drawing.

#include <QImage>

QImage ProgramIcon(int size);
