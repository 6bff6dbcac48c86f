/*
 * Works out, from the folder tree's selection, which grouping field and which pick-list entry the
 * edit and manage lookup commands act on, and builds their captions from that field. The depth of
 * the selected node below RootNode chooses the grouping field: level 1 maps to the first group
 * field. The tree command uses the selected node itself. The list command uses the field one level
 * deeper, and for a list of folders takes its entry from the first selected row.
 */
#include "views/cLookupCommands.h"

#include "model/cData_FieldRefs.h"
#include "views/cFolderTree.h"

namespace {

// The value of a node or row, unless it is no pick-list value or stands for "[None]".
TLookupItem* ValueOf(TDataObject* object)
{
    auto* entry = dynamic_cast<TLookupItem*>(object);
    // Only TLookupItem objects count, and the "[None]" kind yields null.
    return entry && !dynamic_cast<TLookupItemNone*>(entry) ? entry : nullptr;
}

// The level of the selected node below the collection node (folders directly under it are 1).
int SelectedLevel(TFolderTree& folders)
{
    const TTreeNode* node = folders.SelectedNode();
    // Returns -1 when nothing is selected, when there is no collection node, or when the selection
    // lies outside it. RootNode itself gives 0.
    if (!node || !folders.RootNode || !folders.RootNode->Contains(node))
        return -1;
    return node->Level() - folders.RootNode->Level();
}

const TDataField* GroupField(TFolderTree& folders, int level)
{
    TGroupFieldRefList& groups = folders.GroupFields();
    // With two group fields, levels 1 and 2 map to fields 0 and 1, while level 0 (the root) and
    // level 3 give null.
    return level >= 1 && level <= groups.Count() ? groups.Ref(level - 1)->Field : nullptr;
}

}  // namespace

TLookupCommand TreeLookupCommand(TFolderTree& folders)
{
    TLookupCommand command{nullptr, nullptr, QStringLiteral("Edit Lookup Item"),
                           QStringLiteral("Manage Lookup List")};
    const int level = SelectedLevel(folders);
    if (const TDataField* field = GroupField(folders, level)) {
        command.EditCaption = QStringLiteral("Edit %1...").arg(field->GetDisplayName());
        command.ManageCaption = QStringLiteral("Manage %1 List...").arg(field->GetDisplayName());
        command.Field = field;
        command.Entry = ValueOf(folders.SelectedNode()->Data);
    }
    // The captions keep the field's name even when no entry is found; only the Field is cleared.
    if (!command.Entry)
        command.Field = nullptr;
    return command;
}

TLookupCommand ListLookupCommand(TFolderTree& folders)
{
    TLookupCommand command{nullptr, nullptr, QStringLiteral("Edit Lookup Item"),
                           QStringLiteral("Manage Lookup List")};
    const int level = SelectedLevel(folders);
    if (level < 0)
        return command;
    // The list shows the children of the selected node, one level deeper. So with RootNode
    // selected (level 0), the rows are folders of the first group field.
    if (const TDataField* field = GroupField(folders, level + 1)) {
        command.EditCaption = QStringLiteral("Edit %1...").arg(field->GetDisplayName());
        command.ManageCaption = QStringLiteral("Manage %1 List").arg(field->GetDisplayName());
        // An entry is looked up only when the list shows folders. Otherwise the command gets only
        // the captions.
        if (folders.ListKind() == lkFolders) {
            const int row = folders.List.FirstSelectedRow();
            command.Entry = row >= 0 ? ValueOf(folders.List.RowObject(row)) : nullptr;
            command.Field = command.Entry ? field : nullptr;
        }
    }
    return command;
}
