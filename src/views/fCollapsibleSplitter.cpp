/*
 * A splitter whose panel FPanel can be closed to size 0 by a button placed on the handle between
 * the two panels. FOpenSize keeps the panel's last non-zero size, taken from user drags and from
 * Place, so that reopening restores it. ShowState runs after every layout change. It points the
 * button's arrow and sets its tooltip. It emits CollapsedChanged only when the closed state flips,
 * tracked in FWasCollapsed.
 */
#include "views/fCollapsibleSplitter.h"

#include <QBoxLayout>
#include <QResizeEvent>
#include <QToolButton>

#include <algorithm>

TCollapsibleSplitter::TCollapsibleSplitter(Qt::Orientation orientation, int panel, QWidget* parent)
    : QSplitter(orientation, parent), FPanel(panel)
{
    // Lets the panel be dragged down to 0, which IsCollapsed counts as closed.
    setChildrenCollapsible(true);
    connect(this, &QSplitter::splitterMoved, this, &TCollapsibleSplitter::NoteSizes);
}

QSplitterHandle* TCollapsibleSplitter::createHandle()
{
    QSplitterHandle* handle = QSplitter::createHandle();
    // The first panel's handle is never shown; the second one lies between the panels.
    if (++FHandles != 2)
        return handle;
    FButton = new QToolButton(handle);
    FButton->setObjectName(QStringLiteral("btCollapse"));
    FButton->setAutoRaise(true);
    FButton->setCursor(Qt::ArrowCursor);
    FButton->setFocusPolicy(Qt::NoFocus);
    const bool across = orientation() == Qt::Horizontal;
    // The thin side runs across the splitter: 10 wide and 40 tall for side-by-side panels.
    FButton->setFixedSize(across ? QSize(10, 40) : QSize(40, 10));
    auto* layout = new QBoxLayout(across ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, handle);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(FButton);
    layout->addStretch();
    // Widens the handle to at least 10 so that the button fits.
    setHandleWidth(std::max(handleWidth(), 10));
    connect(FButton, &QToolButton::clicked, this, [this] { SetCollapsed(!IsCollapsed()); });
    ShowState();
    return handle;
}

// Also false while the panel index has no widget yet.
bool TCollapsibleSplitter::IsCollapsed() const { return count() > FPanel && sizes().value(FPanel) == 0; }

void TCollapsibleSplitter::Place(int size, bool collapsed)
{
    if (size > 0)
        FOpenSize = size;
    // The room for both panels without the handle; e.g. width 800 with a 10-pixel handle gives
    // 790.
    const int total = std::max(0, (orientation() == Qt::Horizontal ? width() : height()) - handleWidth());
    const int panel = collapsed ? 0 : FOpenSize;
    // With 790 and an open size of 200: {590, 200} open, {790, 0} closed; the other panel keeps at
    // least 1. The list is reversed when the panel comes first.
    QList<int> split{std::max(1, total - panel), panel};
    if (FPanel == 0)
        std::reverse(split.begin(), split.end());
    setSizes(split);
    ShowState();
}

void TCollapsibleSplitter::SetCollapsed(bool collapsed)
{
    // Already in that state: nothing is laid out again.
    if (collapsed == IsCollapsed())
        return;
    Place(FOpenSize, collapsed);
}

void TCollapsibleSplitter::NoteSizes()
{
    // A drag to 0 keeps the last open size for reopening.
    if (const int size = sizes().value(FPanel); size > 0)
        FOpenSize = size;
    ShowState();
}

void TCollapsibleSplitter::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    ShowState();
}

void TCollapsibleSplitter::ShowState()
{
    const bool collapsed = IsCollapsed();
    if (FButton) {
        // The arrow points where the panel goes: away when open, back when closed.
        const bool horizontal = orientation() == Qt::Horizontal;
        // E.g. side by side with the panel on the right: Right arrow while open, Left arrow while
        // closed.
        const bool towardPanel = collapsed;
        const bool panelFirst = FPanel == 0;
        Qt::ArrowType arrow;
        if (horizontal)
            arrow = (panelFirst != towardPanel) ? Qt::LeftArrow : Qt::RightArrow;
        else
            arrow = (panelFirst != towardPanel) ? Qt::UpArrow : Qt::DownArrow;
        FButton->setArrowType(arrow);
        FButton->setToolTip(collapsed ? QStringLiteral("Show Panel") : QStringLiteral("Hide Panel"));
    }
    // Emits only on a change, so resizes and drags that keep the state send nothing.
    if (collapsed != FWasCollapsed) {
        FWasCollapsed = collapsed;
        emit CollapsedChanged(collapsed);
    }
}
