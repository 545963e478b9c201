# Warnings for every target of ours; sanitizers only where a target opts in, because the web
# extension is loaded into WebKit's own web process, which carries no sanitizer runtime.
add_library(jix_warnings INTERFACE)
target_compile_options(jix_warnings INTERFACE -Wall -Wextra -Wpedantic
  $<$<BOOL:${JIX_WERROR}>:-Werror>
  # GCC 12 reports -Wrestrict inside libstdc++'s std::string at -O3 for ordinary string
  # assignments and concatenations (a known false positive of that release).
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)

add_library(jix_sanitizers INTERFACE)
if(JIX_SANITIZE)
  target_compile_options(jix_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(jix_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

# Every target except the web extension.
function(jix_instrumented_target target)
  target_link_libraries(${target} PRIVATE jix_warnings jix_sanitizers)
endfunction()
