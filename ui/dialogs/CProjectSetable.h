#pragma once

// The part the project property pages share: the project they edit, given
// when the page is made and forgotten when it goes.

class CKestrineProject;

class CProjectSetable {
public:
    explicit CProjectSetable(CKestrineProject *project) : m_project(project) {}
    virtual ~CProjectSetable() { m_project = nullptr; }
    CProjectSetable(const CProjectSetable &) = delete;
    CProjectSetable &operator=(const CProjectSetable &) = delete;

    CKestrineProject *Project() const { return m_project; }

protected:
    CKestrineProject *m_project = nullptr; // not owned
};
