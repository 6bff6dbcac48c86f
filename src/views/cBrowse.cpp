/*
 * Builds the browse window's one-based status text and per-kind settings section names.
 */
#include "views/cBrowse.h"

QString TBrowsePosition::StatusText() const
{
    return QStringLiteral("Item %1 of %2").arg(FPosition + 1).arg(FCount);
}

QString BrowseFieldsKey(int itemKind) { return QStringLiteral("fmBrowse\\ColumnFields%1").arg(itemKind); }
