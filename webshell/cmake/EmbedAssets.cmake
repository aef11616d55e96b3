# webshell_embed_assets(<target> DIRECTORY <dir> FUNCTION <name> [DEPENDS <targets...>])
# Adds a static library <target> with one function `const webshell::AssetTable& <name>()` holding every
# file under <dir>, brotli-compressed. The generator runs on every build (the directory may be produced
# by another target) and rewrites its output only when the contents changed.
function(webshell_embed_assets target)
  cmake_parse_arguments(ARG "" "DIRECTORY;FUNCTION" "DEPENDS" ${ARGN})
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp")
  add_custom_target(${target}_generate
    COMMAND webshell_embed_assets_tool "${ARG_DIRECTORY}" "${out}" "${ARG_FUNCTION}"
    BYPRODUCTS "${out}"
    COMMENT "Embedding assets from ${ARG_DIRECTORY}"
    VERBATIM)
  add_dependencies(${target}_generate webshell_embed_assets_tool ${ARG_DEPENDS})
  add_library(${target} STATIC "${out}")
  add_dependencies(${target} ${target}_generate)
  target_link_libraries(${target} PUBLIC webshell_core)
  # Generated tables are large byte arrays; keep them quiet and quick to compile.
  target_compile_options(${target} PRIVATE -w)
endfunction()
