// The bytes of Orvane.exe, taken into the program's read-only data by the
// assembler at build time (ORVANE_EXE_PATH is set by resources/CMakeLists.txt).

#ifndef ORVANE_EXE_PATH
#error "ORVANE_EXE_PATH must name the built Orvane.exe"
#endif

__asm__(".pushsection .rodata.pagora_orvane,\"a\",@progbits\n"
        ".balign 16\n"
        ".globl pagora_orvane_begin\n"
        ".hidden pagora_orvane_begin\n"
        "pagora_orvane_begin:\n"
        ".incbin \"" ORVANE_EXE_PATH "\"\n"
        ".globl pagora_orvane_end\n"
        ".hidden pagora_orvane_end\n"
        "pagora_orvane_end:\n"
        ".popsection\n");
