#pragma once

#include <QTreeWidget>

namespace Veloris {

// The table of contents as a tree control: all entries of TableOfContents, read-only captions,
// buttons and lines, every group collapsed, no sorting or dragging, and a tool tip with the whole
// caption where the tree's width cuts it off.
class TocTree final : public QTreeWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TocTree)

public:
    explicit TocTree(QWidget *parent = nullptr);

    // Position of the entry in the depth-first order of the whole tree, collapsed groups included;
    // -1 for none.
    int absoluteIndex(const QTreeWidgetItem *item) const;
    QTreeWidgetItem *itemAtIndex(int index) const;

protected:
    bool viewportEvent(QEvent *event) override;

private:
    QList<QTreeWidgetItem *> m_items; // in absolute-index order
};

} // namespace Veloris
