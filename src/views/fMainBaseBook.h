#pragma once
// The main window of a book-like collection: a book view and a contents view with their own field
// lists and presets, thumbnails in icon view.

#include "views/fMainBase.h"

class TBookFolderTree;

class TfmMainBaseBook : public TfmMainBase {
    Q_OBJECT

public:
    TBookFolderTree& BookFolders() const;
    // Switches between the book view (2) and the contents view (3), each with its own grouping.
    void SetViewMode(int mode);
    // Asks, rebuilds every thumbnail from its cover, saves and refreshes.
    void acRepairThumbnailsExecute();

protected:
    explicit TfmMainBaseBook(QWidget* parent = nullptr);

    std::unique_ptr<TFolderTree> CreateFolderTree(TRootItem& root) override;
    TItemKinds FieldNameItemKinds() const override { return Kinds({ikMain, ikChild}); }
    // The values new books start with.
    void acFieldDefaultsExecute();

    QAction* acItemView = nullptr;
    QAction* acSectionView = nullptr;
    QAction* acRepairThumbnails = nullptr;
    QAction* acFieldDefaults = nullptr;
};
