#pragma once

// The application configuration, Config/App.config beside the program: the
// default page settings of new projects (CDefaultSection) and the layout
// templates that pages take their photo panels from (CLayoutTemplates).
//
// It is read once at start-up by LoadApplicationConfig() into one
// process-wide CApplicationConfig, which the rest of the program only reads.
// FreeApplicationConfig() releases it at shut-down; tests call it to start
// from an empty configuration again.

#include <memory>

#include <QString>
#include <QStringView>

#include "app/CElement.h"

class CDefaultSection;
class CInPlaceXmlReader;
class CLayoutTemplates;

class CApplicationConfig final : public CElement {
public:
    CApplicationConfig();
    ~CApplicationConfig() override;
    CApplicationConfig(const CApplicationConfig &) = delete;
    CApplicationConfig &operator=(const CApplicationConfig &) = delete;

    QString GetName() const override;
    QString Describe() override;
    void SetAttribute(const QString &name, const QString &value) override;
    // Takes "LayoutTemplates" and "DefaultSection"; a later child of the same
    // name replaces (and frees) the earlier one.
    bool AddChild(CElement *child) override;

    // None until the configuration supplied them.
    CLayoutTemplates *LayoutTemplates() const { return m_layoutTemplates.get(); }
    CDefaultSection *DefaultSection() const { return m_defaultSection.get(); }

    // Frees both children.
    void Clear();

private:
    std::unique_ptr<CLayoutTemplates> m_layoutTemplates;
    std::unique_ptr<CDefaultSection> m_defaultSection;
};

// The process-wide configuration; empty until LoadApplicationConfig succeeds.
CApplicationConfig &ApplicationConfig();

// Reads the configuration file into ApplicationConfig(). A relative path is
// taken from the program's folder. Runs once per process: a second call
// returns false without reading (until FreeApplicationConfig). False when
// the file cannot be read or parsed, has no element, or nothing below its
// document element is a configuration element; reason (if given) then gets
// a readable cause.
bool LoadApplicationConfig(const QString &path, QString *reason = nullptr);

// Builds the configuration objects of a parsed document below config; the
// part of LoadApplicationConfig after reading. True when at least one object
// was created directly below the document element.
bool BuildApplicationConfig(const CInPlaceXmlReader &reader, CApplicationConfig &config);

// Frees the default section and the layout templates, forgets the last
// specified layout and allows LoadApplicationConfig to run again. Called at
// shut-down, and by tests between cases.
void FreeApplicationConfig();
