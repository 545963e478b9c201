// Compiled into every test program (not into the support library, from which the linker would
// drop it: the sanitizer runtime only looks these symbols up).
extern "C" {

// glibc keeps the locale search path it builds for LOCPATH for the life of the process. A full
// symbolizer names the allocating function by its internal name; without one (a machine with no
// llvm-symbolizer) the runtime reads the dynamic symbol table and reports the exported alias, so
// both names are listed.
const char* __lsan_default_suppressions() {  // NOLINT: name fixed by the sanitizer runtime
  return "leak:__argz_add_sep\n"
         "leak:argz_add_sep\n";
}
}
