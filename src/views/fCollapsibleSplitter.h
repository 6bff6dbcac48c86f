#pragma once
// A splitter with one collapsible panel: its size bar carries a button that closes the panel and opens it
// again at the size it had, and the panel keeps that size while closed (for the settings).

#include <QSplitter>

class QToolButton;

class TCollapsibleSplitter : public QSplitter {
    Q_OBJECT

public:
    // `panel` is the index (0 or 1) of the panel that collapses; the other one fills the rest.
    TCollapsibleSplitter(Qt::Orientation orientation, int panel, QWidget* parent = nullptr);

    bool IsCollapsed() const;
    // Closes the panel, or opens it at its last open size.
    void SetCollapsed(bool collapsed);
    // The panel's size while it was last open.
    int OpenSize() const { return FOpenSize; }
    // Lays the panel out at `size`, or closed keeping `size` for later.
    void Place(int size, bool collapsed);
    QToolButton* CollapseButton() const { return FButton; }

signals:
    void CollapsedChanged(bool collapsed);

protected:
    QSplitterHandle* createHandle() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void NoteSizes();
    void ShowState();

    int FPanel;
    int FHandles = 0;
    int FOpenSize = 200;
    bool FWasCollapsed = false;
    QToolButton* FButton = nullptr;
};
