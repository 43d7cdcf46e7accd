#pragma once

// Base of every object built from the application configuration
// (Config/App.config): the configuration root, the default section, the
// layout templates, their layouts and the layouts' photo panels. The loader
// creates one object per element, hands it the element's attributes and adds
// it to its parent object. Names are compared ignoring letter case.

#include <QString>

class CElement {
public:
    virtual ~CElement() = default;

    // The element name this class stands for.
    virtual QString GetName() const = 0;
    // A short text describing the object.
    virtual QString Describe() = 0;
    // Takes one attribute; unknown names are ignored.
    virtual void SetAttribute(const QString &name, const QString &value) = 0;
    virtual bool CanHaveChildren() const { return true; }
    // Adopts the child if its name is one this class accepts and returns
    // true; otherwise returns false and the caller keeps (and frees) it.
    virtual bool AddChild(CElement *child) = 0;

    void SetParent(CElement *parent) { m_parent = parent; }
    CElement *Parent() const { return m_parent; }

protected:
    CElement() = default;
    CElement(const CElement &) = default;
    CElement &operator=(const CElement &) = default;

private:
    CElement *m_parent = nullptr; // not owned; none for the root
};
