// The configuration reader and loader on arbitrary bytes: parsing must never
// crash or read outside the text, the element table must stay a tree in
// start-tag order, and building configuration objects from whatever parsed
// must be safe.

#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "app/AppStartup.h"
#include "app/CApplicationConfig.h"
#include "app/CInPlaceXmlReader.h"
#include "app/CLayoutTemplates.h"
#include "app/CPanelGeometry.h"

namespace {

// Traps instead of using assert, so a broken rule stops the run even in a build that defines
// NDEBUG.
void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CInPlaceXmlReader reader;
    // Wraps the input without copying it. The bytes stay valid until this function returns, and
    // the reader does not outlive it.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data),
                                                     qsizetype(size));
    if (!reader.LoadBytes(bytes)) {
        // Refused input must still leave a defined state: a reason to show, a context of at most
        // 49 units and no document element.
        Check(!reader.ErrorMessage().isEmpty());
        Check(reader.ErrorContext().size() <= 49);
        Check(reader.DocumentElement() == 0);
        return 0;
    }

    const int count = reader.RecordCount();
    Check(count >= 1 && quint32(count) <= reader.RecordCapacity());
    // Index 0 serves as "none" in the child and sibling links, so the walk starts at 1.
    for (int element = 1; element < count; ++element) {
        const int parent = reader.Parent(element);
        const int child = reader.FirstChild(element);
        const int next = reader.NextSibling(element);
        // Parents lie before their children, and first children and next siblings lie after the
        // element, so following any link in one direction must end. For example, if element 4 has
        // children 5 and 7, FirstChild(4) is 5, NextSibling(5) is 7 and both name 4 as parent.
        Check(parent < element);
        Check(child == 0 || (child > element && child < count && reader.Parent(child) == element));
        Check(next == 0 || (next > element && next < count && reader.Parent(next) == parent));
        (void)reader.Name(element).size();
        (void)reader.Text(element).size();
        const QList<XmlAttribute> attributes = reader.ReadAttributes(element);
        Check(attributes.size() <= CInPlaceXmlReader::kMaxAttributes);
        for (const XmlAttribute &attribute : attributes)
            Check(attribute.name.size() >= 0 && attribute.value.size() >= 0);
    }

    CApplicationConfig config;
    BuildApplicationConfig(reader, config);
    if (CLayout *layout = InitialLayout(config.LayoutTemplates())) {
        // The panels are read from a copy, so the copy constructor is exercised along with the
        // geometry and the descriptions.
        CLayout copy(*layout);
        Check(copy.PanelCount() == layout->PanelCount());
        for (const auto &panel : copy.Panels()) {
            (void)PanelRect(*panel, 6, 6, QSize(900, 1200));
            (void)panel->Describe();
        }
    }
    return 0;
}
