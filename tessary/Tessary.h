#pragma once

// libtessary.so, the frame builder: writes the browser front end of a
// published book (main.swf and index.html, and the browser flip-book viewer
// when the build carries it) into an output folder. The program loads it with
// dlopen for the one call of a publish and looks up one of these exports.
//
//   path    UTF-8 path of a file in the output folder (the program passes
//           the path of main.swf); only its folder and base name are used
//   width, height  ignored
//   colour  background colour in the form 0x00BBGGRR
//
// Result: -1 when main.swf is not written, 0 otherwise. A failure to write
// index.html is shown to the user as a message and still gives 0.

#include <cstdint>

extern "C" {
int32_t work(const char *path, int32_t width, int32_t height, uint32_t colour);
int32_t work2(const char *path, int32_t width, int32_t height, uint32_t colour);
int32_t work_free(const char *path, int32_t width, int32_t height, uint32_t colour);
}

using TessaryWorkFunction = int32_t (*)(const char *path, int32_t width, int32_t height,
                                        uint32_t colour);

inline constexpr char kTessaryLibraryName[] = "libtessary.so";
