#pragma once
// Puts the folder tree's two item models under Qt's model tester for as long as they live: every change
// they announce is checked against the model rules views rely on, and a broken rule is a Qt warning,
// which fails the test.

#include "views/cFolderTree.h"

#include <QAbstractItemModelTester>

inline void CheckModels(TFolderTree& folders)
{
    for (QAbstractItemModel* model :
         {static_cast<QAbstractItemModel*>(&folders.Tree), static_cast<QAbstractItemModel*>(&folders.List)}) {
        auto* tester = new QAbstractItemModelTester(
            model, QAbstractItemModelTester::FailureReportingMode::Warning, model);
        // From here on the tester fetches nothing: it would fetch from inside the model's own change
        // signals, filling a folder while it is being filled; tests and views fetch where the program does.
        tester->setUseFetchMore(false);
    }
}
