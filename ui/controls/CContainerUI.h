#pragma once

// A windowless control that holds an ordered list of child controls, owns
// them by default, lays them out over its inner rectangle and paints them
// clipped to it.

#include <vector>

#include "ui/controls/CWindowLessControl.h"

class CContainerUI : public CWindowLessControl {
public:
    CContainerUI() = default;
    ~CContainerUI() override;

    void Paint(QPainter *dc, const QRect &paint) override;
    void SetPos(const QRect &pos) override;
    void SetManager(CDUIManager *manager) override;
    CWindowLessControl *FindControl(const FindTest &test, const QPoint &point, unsigned flags) override;
    QString GetClass() const override;

    // Appends control and returns its index, -1 for none.
    virtual int Add(CWindowLessControl *control);
    virtual CWindowLessControl *GetItemAt(int index) const;
    virtual CWindowLessControl *FindByName(const QString &name) const;
    virtual bool ContainsText(const QString &text) const;
    // Takes the child out (deleting it when the container owns its
    // children); false when index is out of range.
    virtual bool RemoveAt(int index);

    int GetCount() const { return int(m_items.size()); }
    int GetChildSpacing() const { return m_childSpacing; }
    void SetChildSpacing(int spacing) { m_childSpacing = spacing; }
    bool IsOwningChildren() const { return m_ownsChildren; }
    void SetOwningChildren(bool owns) { m_ownsChildren = owns; }
    // The position shrunk by the inset.
    QRect GetInnerRect() const;

protected:
    std::vector<CWindowLessControl *> m_items;
    int m_childSpacing = 0;
    bool m_ownsChildren = true;
};
