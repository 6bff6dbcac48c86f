/*
 * Holds a tree of TTreeNode objects, owned through unique_ptr from one top node, and shows it to
 * Qt views as a one-column item model whose indexes carry the nodes themselves as internal
 * pointers. New children are added one at a time, or between BeginAdd and EndAdd, where they wait
 * in FPending and reach the views in one beginInsertRows/endInsertRows pair. Each node's Row must
 * equal its position among its siblings, because IndexOf builds indexes from it. Children not yet
 * built are made on demand: fetchMore calls the expander for a node that is marked HasChildren but
 * has no children. The current node is kept in a QItemSelectionModel owned by the model.
 */
#include "views/cFolderTreeModel.h"

#include <algorithm>

bool TTreeNode::Contains(const TTreeNode* node) const
{
    // Walks up from `node` through the Parent links, so the result is true for this node and any
    // node below it, and false for a null node.
    for (; node; node = node->Parent)
        if (node == this)
            return true;
    return false;
}

TFolderTreeModel::TFolderTreeModel(QObject* parent) : QAbstractItemModel(parent), FSelection(this) {}

const QString& TTreeNode::Text() const
{
    // The pending flag set by SetTextFromData makes the first call read the data object's display
    // text. FText and the flag are mutable so that this const getter can fill the cache. A node
    // without data gets empty text.
    if (FTextPending) {
        FText = Data ? TDataObject::TreeText(Data->GetDisplayText()) : QString();
        FTextPending = false;
    }
    return FText;
}

void TTreeNode::SetText(const QString& text)
{
    FText = text;
    // Clearing the flag lets an explicit text replace a lazy read that has not happened yet.
    FTextPending = false;
}

TFolderTreeModel::~TFolderTreeModel() = default;

TTreeNode* TFolderTreeModel::Reset(const QString& text, TDataObject* data, int imageIndex)
{
    // The reset brackets the replacement of FTop, so views drop every old index before the
    // unique_ptr assignment destroys the old tree. The new top keeps Row 0, which is what index(0,
    // 0) at the invisible root expects.
    beginResetModel();
    FTop = std::make_unique<TTreeNode>();
    FTop->SetText(text);
    FTop->Data = data;
    FTop->ImageIndex = FTop->SelectedIndex = imageIndex;
    endResetModel();
    return FTop.get();
}

void TFolderTreeModel::DeleteChildren(TTreeNode* node)
{
    if (node->Children.empty())
        return;
    // Every child is announced as removed in one range. For example, three children give rows 0 to
    // 2. Clearing the vector destroys the children together with their subtrees.
    beginRemoveRows(IndexOf(node), 0, node->ChildCount() - 1);
    node->Children.clear();
    endRemoveRows();
}

void TFolderTreeModel::SetText(TTreeNode* node, const QString& text)
{
    node->SetText(text);
    const QModelIndex index = IndexOf(node);
    emit dataChanged(index, index, {Qt::DisplayRole});
}

void TFolderTreeModel::BeginAdd(TTreeNode* parent)
{
    // From here on, AddNode with this parent queues the nodes instead of inserting them.
    FAddParent = parent;
    FPending.clear();
}

void TFolderTreeModel::EndAdd()
{
    TTreeNode* parent = FAddParent;
    // The batch parent is cleared before the early return, so later AddNode calls insert directly
    // again even when nothing was queued.
    FAddParent = nullptr;
    if (FPending.empty())
        return;
    const int first = parent->ChildCount();
    // New rows follow the existing children. A parent with 2 children and 3 queued nodes announces
    // rows 2 to 4, which are the Row values AddNode gave those nodes.
    beginInsertRows(IndexOf(parent), first, first + int(FPending.size()) - 1);
    parent->Children.reserve(parent->Children.size() + FPending.size());
    for (auto& node : FPending)
        parent->Children.push_back(std::move(node));
    FPending.clear();
    endInsertRows();
}

void TFolderTreeModel::Expand(TTreeNode* node)
{
    node->Expanded = true;
    emit ExpandRequested(IndexOf(node));
}

void TFolderTreeModel::Select(TTreeNode* node)
{
    const QModelIndex index = IndexOf(node);
    // ClearAndSelect makes this node the current one and the only selected one. A null node gives
    // an invalid index, which clears the current item, and no scroll is requested.
    FSelection.setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    if (index.isValid())
        emit ScrollRequested(index);
}

QModelIndex TFolderTreeModel::IndexOf(const TTreeNode* node) const
{
    // The Row cached on the node is used instead of searching the parent's children, which is why
    // Row has to stay in step with the node's place.
    return node ? createIndex(node->Row, 0, const_cast<TTreeNode*>(node)) : QModelIndex();
}

TTreeNode* TFolderTreeModel::NodeOf(const QModelIndex& index)
{
    // The internal pointer is the node that IndexOf or index() stored with createIndex.
    return index.isValid() ? static_cast<TTreeNode*>(index.internalPointer()) : nullptr;
}

TTreeNode* TFolderTreeModel::AddItemNode(TTreeNode* parent, TDataObject* data, int imageIndex,
                                         int selectedIndex)
{
    TTreeNode* node = AddNode(parent, QString(), data, imageIndex, selectedIndex);
    // The node starts with empty text and reads its real text from the data object on the first
    // Text() call.
    node->SetTextFromData();
    return node;
}

TTreeNode* TFolderTreeModel::AddNode(TTreeNode* parent, const QString& text, TDataObject* data,
                                     int imageIndex, int selectedIndex)
{
    auto node = std::make_unique<TTreeNode>();
    node->Parent = parent;
    node->SetText(text);
    node->Data = data;
    node->ImageIndex = imageIndex;
    node->SelectedIndex = selectedIndex;
    TTreeNode* made = node.get();
    // Inside a batch for this parent, the row also counts the nodes already queued. With 2
    // children and 1 queued node, the new node gets row 3. Views do not see it until EndAdd.
    if (parent && parent == FAddParent) {
        made->Row = parent->ChildCount() + int(FPending.size());
        FPending.push_back(std::move(node));
        return made;
    }
    // A single node outside a batch.
    BeginAdd(parent);
    // Row is set before EndAdd so that the index is correct by the time the views learn of the
    // row.
    made->Row = parent->ChildCount();
    FPending.push_back(std::move(node));
    EndAdd();
    return made;
}

void TFolderTreeModel::SetHasChildren(TTreeNode* node, bool hasChildren)
{
    // Whether hasChildren() showed an expand mark before this change.
    const bool shown = node->HasChildren || !node->Children.empty();
    node->HasChildren = hasChildren;
    // A node still waiting in FPending has no row the views know of, so no layout change is
    // signalled for it.
    const bool pending = std::any_of(FPending.begin(), FPending.end(),
                                     [node](const std::unique_ptr<TTreeNode>& p) { return p.get() == node; });
    // Views keep the expand mark they were given: a change of the mark alone is a change of layout.
    if (!pending && shown != (hasChildren || !node->Children.empty())) {
        const QPersistentModelIndex index = IndexOf(node);
        emit layoutAboutToBeChanged({index});
        emit layoutChanged({index});
    }
}

void TFolderTreeModel::SetStateIndex(TTreeNode* node, int stateIndex) { node->StateIndex = stateIndex; }

QModelIndex TFolderTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row == 0 && FTop ? createIndex(0, 0, FTop.get()) : QModelIndex();
    const TTreeNode* node = NodeOf(parent);
    // Rows past the last child give an invalid index.
    return row < node->ChildCount() ? createIndex(row, 0, node->Child(row)) : QModelIndex();
}

QModelIndex TFolderTreeModel::parent(const QModelIndex& child) const
{
    const TTreeNode* node = NodeOf(child);
    // The top node has no Parent, so its parent is the invalid root index.
    return node ? IndexOf(node->Parent) : QModelIndex();
}

int TFolderTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return FTop ? 1 : 0;
    return parent.column() == 0 ? NodeOf(parent)->ChildCount() : 0;
}

int TFolderTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TFolderTreeModel::data(const QModelIndex& index, int role) const
{
    const TTreeNode* node = NodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return node->Text();
    case Qt::DecorationRole:
        // The picture is built on each request from the three indices through the provider.
        // Without a provider, the node has no decoration.
        return FIcons ? QVariant(FIcons(node->ImageIndex, node->SelectedIndex, node->StateIndex))
                      : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags TFolderTreeModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool TFolderTreeModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return bool(FTop);
    const TTreeNode* node = NodeOf(parent);
    // The mark shows when HasChildren is set or when children exist. This lets a node offer an
    // arrow before its children are built.
    return node->HasChildren || !node->Children.empty();
}

bool TFolderTreeModel::canFetchMore(const QModelIndex& parent) const
{
    const TTreeNode* node = NodeOf(parent);
    // Fetching is offered only for a marked node with no built children while an expander is set.
    // Once the expander adds children, the node is not fetched again.
    return node && node->HasChildren && node->Children.empty() && FExpander;
}

void TFolderTreeModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent))
        FExpander(NodeOf(parent));
}
