// The program's side of libtessary's message channel (tessary/TessaryHost.h):
// the one function the executable exports for the library, forwarding its
// message to the message-box interface with the library's own caption.
// publish/CMakeLists.txt makes every executable linking pagora_publish keep
// and export it.

#include "tessary/TessaryHost.h"

#include <QString>

#include "app/base/IUserPrompt.h"

extern "C" __attribute__((visibility("default"))) void pagora_tessary_message(const char *text,
                                                                              const char *caption)
{
    ShowMessage(QString::fromUtf8(text ? text : ""), PromptButtons::Ok, PromptIcon::None,
                QString::fromUtf8(caption ? caption : ""));
}
