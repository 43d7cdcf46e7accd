# cmake -DOUTPUT=file.cpp -DINPUTS="a;b" -P EmbedFiles.cmake
#
# Turns the viewer's files into the byte arrays of kBrowserViewerFiles, each
# under its file name.
set(body "")
set(table "")
set(index 0)
foreach(input IN LISTS INPUTS)
  get_filename_component(name ${input} NAME)
  file(READ ${input} hex HEX)
  string(LENGTH "${hex}" digits)
  if(digits EQUAL 0)
    message(FATAL_ERROR "${input} is empty")
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Break the array into lines of 16 bytes so the generated file stays readable.
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n" bytes "${bytes}")
  string(APPEND body "const unsigned char file${index}[] = {\n${bytes}\n};\n")
  string(APPEND table "    {\"${name}\", file${index}, sizeof file${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()

set(text "// Generated from viewer/web by EmbedFiles.cmake; do not edit.
#include \"viewer/web/BrowserViewer.h\"

namespace {
${body}} // namespace

extern const BrowserViewerFile kBrowserViewerFiles[] = {
${table}};
extern const std::size_t kBrowserViewerFileCount = ${index};
")
file(WRITE ${OUTPUT} "${text}")
