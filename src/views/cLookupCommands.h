#pragma once
// Which pick-list value the folder tree's and the list's lookup commands act on, the field it belongs
// to, and the captions the commands take from that field.

#include <QString>

class TDataField;
class TFolderTree;
class TLookupItem;

struct TLookupCommand {
    TLookupItem* Entry = nullptr;  // none: the command is off
    const TDataField* Field = nullptr;
    QString EditCaption;
    QString ManageCaption;
};

// For the selected folder node of the tree.
TLookupCommand TreeLookupCommand(TFolderTree& folders);
// For the first selected row of a list of folders.
TLookupCommand ListLookupCommand(TFolderTree& folders);
