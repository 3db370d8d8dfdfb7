/* A named run of bytes in an assembler file, from NAME to NAME_end, for the
   files that build data into the program. WebAssembly keeps each symbol's
   data in a section of its own, with its size; elsewhere they follow each
   other in the section in force. */
#ifdef __wasm__
#define BLOB_BEGIN(name) .section .rodata.name,"",@; .balign 16; .globl name, name##_end; name:
#define BLOB_END(name) name##_end: ; .size name, name##_end - name; .size name##_end, 0
#else
#define BLOB_BEGIN(name) .balign 16; .globl name, name##_end; name:
#define BLOB_END(name) name##_end:
#endif
