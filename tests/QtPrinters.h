#pragma once
// How GoogleTest prints Qt values in its failure messages.

#include "model/cCompactText.h"

#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const TCompactText& text, std::ostream* out) { PrintTo(text.Text(), out); }
