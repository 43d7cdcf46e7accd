#pragma once

// How libtessary's one message reaches the user. The library links nothing of
// the program, so the program exports this one C function from its executable
// and the library looks it up at the moment it has something to say
// (dlsym(RTLD_DEFAULT, ...)). A host without it (a test, another program)
// gets the message on stderr instead.

// text and caption are UTF-8; the call is modal on the caller's thread.
extern "C" void pagora_tessary_message(const char *text, const char *caption);

inline constexpr char kTessaryMessageSymbol[] = "pagora_tessary_message";
