# Warnings for every target of ours; sanitizers only where a target opts in, because the web
# extension is loaded into WebKit's own web process, which carries no sanitizer runtime.
add_library(jix_warnings INTERFACE)
target_compile_options(jix_warnings INTERFACE -Wall -Wextra -Wpedantic
  $<$<BOOL:${JIX_WERROR}>:-Werror>
  # GCC 12 reports -Wrestrict inside libstdc++'s std::string at -O3 for ordinary string
  # assignments and concatenations (a known false positive of that release).
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>
  # Optimising, the same release also reports -Wstringop-overflow, -Wstringop-overread,
  # -Warray-bounds and -Wmaybe-uninitialized inside std::string's copies for plain concatenations
  # and assignments in the tests, wherever its inlining happens to reach them (a precompiled header
  # or a unity batch moves that). The optimised builds leave them out: the sanitized debug build,
  # which the continuous build compiles with -Werror, still reports them.
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>,$<CONFIG:Release,RelWithDebInfo>>:-Wno-stringop-overflow
  -Wno-stringop-overread -Wno-array-bounds -Wno-maybe-uninitialized>)

# The test builds need file and line in a sanitizer's or a debugger's stack trace, not the types and
# variables of full debug information, which is most of the size of a test program and of the time
# it takes to link it. A later -g level overrides the build type's -g.
if(JIX_LINE_TABLES_ONLY)
  target_compile_options(jix_warnings INTERFACE -g1)
endif()

add_library(jix_sanitizers INTERFACE)
if(JIX_SANITIZE)
  target_compile_options(jix_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # The sanitizers' static data holds millions of pointers; a position-independent program has the
  # loader relocate every one of them at each start, which made the sanitized core test program a
  # third larger and every one of its starts slower. A fixed-address program needs none of that.
  target_link_options(jix_sanitizers INTERFACE -fsanitize=address,undefined
    $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

# Every target except the web extension.
function(jix_instrumented_target target)
  target_link_libraries(${target} PRIVATE jix_warnings jix_sanitizers)
endfunction()
