/*
 * Keeps a list of child controls and passes painting, layout, manager changes and searches on to
 * them. SetPos stores the container's own rectangle first, then hands the inset rectangle to the
 * children, and Paint later clips them to that same rectangle. Add links a control to this parent
 * and manager before listing it. The ownership flag is read at the moment of deletion, in RemoveAt
 * and the destructor, so changing it affects children already held.
 */
#include "ui/controls/CContainerUI.h"

#include "ui/lumbric/CRenderClip.h"

CContainerUI::~CContainerUI()
{
    if (m_ownsChildren) {
        for (CWindowLessControl *child : m_items)
            delete child;
    }
}

QRect CContainerUI::GetInnerRect() const { return ShrinkRect(m_pos, m_inset); }

void CContainerUI::Paint(QPainter *dc, const QRect &paint)
{
    const QRect area = m_pos.intersected(paint);
    if (area.isEmpty())
        return;
    CRenderClip clip;
    CRenderClip::GenerateClip(dc, area, clip);
    // The container's own painting comes first so that the children end up on top of it.
    CWindowLessControl::Paint(dc, paint);
    if (m_items.empty())
        return;
    const QRect inner = GetInnerRect();
    CRenderClip childClip;
    CRenderClip::GenerateClip(dc, inner.intersected(area), childClip);
    for (CWindowLessControl *child : m_items) {
        if (!child->IsVisible())
            continue;
        // A child must touch both the repainted area and the inner rectangle; one lying wholly in
        // the inset border is skipped.
        const QRect pos = child->GetPos();
        if (!pos.intersects(area) || !pos.intersects(inner))
            continue;
        child->Paint(dc, paint);
    }
}

void CContainerUI::SetPos(const QRect &pos)
{
    CWindowLessControl::SetPos(pos);
    const QRect inner = GetInnerRect();
    // Each child gets the whole inner rectangle, so siblings overlap here.
    for (CWindowLessControl *child : m_items)
        child->SetPos(inner);
}

void CContainerUI::SetManager(CDUIManager *manager)
{
    for (CWindowLessControl *child : m_items)
        child->SetManager(manager);
    CWindowLessControl::SetManager(manager);
}

CWindowLessControl *CContainerUI::FindControl(const FindTest &test, const QPoint &point,
                                              unsigned flags)
{
    if ((flags & UIFIND_VISIBLE) && !m_visible)
        return nullptr;
    if ((flags & UIFIND_ENABLED) && !m_enabled)
        return nullptr;
    if ((flags & UIFIND_HITTEST) && !m_pos.contains(point))
        return nullptr;
    // With UIFIND_TOP_FIRST the container is tested before its children; otherwise it is only the
    // fallback after them.
    if (flags & UIFIND_TOP_FIRST) {
        if (CWindowLessControl *self = CWindowLessControl::FindControl(test, point, flags))
            return self;
    }
    for (CWindowLessControl *child : m_items) {
        if (CWindowLessControl *found = child->FindControl(test, point, flags))
            return found;
    }
    return CWindowLessControl::FindControl(test, point, flags);
}

QString CContainerUI::GetClass() const { return QStringLiteral("Container"); }

int CContainerUI::Add(CWindowLessControl *control)
{
    if (!control)
        return -1;
    control->SetParent(this);
    control->SetManager(m_manager);
    m_items.push_back(control);
    // The new child is last, so its index is the size less one: the third child gets 2.
    return int(m_items.size()) - 1;
}

CWindowLessControl *CContainerUI::GetItemAt(int index) const
{
    if (index < 0 || index >= int(m_items.size()))
        return nullptr;
    return m_items[size_t(index)];
}

CWindowLessControl *CContainerUI::FindByName(const QString &name) const
{
    for (CWindowLessControl *child : m_items) {
        if (child->GetName() == name)
            return child;
    }
    return nullptr;
}

bool CContainerUI::ContainsText(const QString &text) const
{
    for (CWindowLessControl *child : m_items) {
        if (child->GetText() == text)
            return true;
    }
    return false;
}

bool CContainerUI::RemoveAt(int index)
{
    // The range is checked while index is still signed, since -1 cast to size_t would become a
    // huge value.
    if (index < 0 || index >= int(m_items.size()))
        return false;
    CWindowLessControl *child = m_items[size_t(index)];
    // The pointer leaves the list before the delete, so the list does not hold a dead child while
    // its destructor runs.
    m_items.erase(m_items.begin() + index);
    if (m_ownsChildren)
        delete child;
    return true;
}
