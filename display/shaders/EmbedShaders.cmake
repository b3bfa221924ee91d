# Writes OUTPUT, a C++ source defining one string constant per shader file
# (the GLSL text as is), for display/draw/ShaderSources.h:
#   cmake -DOUTPUT=file.cpp -DSHADERS="name=path;name=path" -P EmbedShaders.cmake
set(text "// Made by display/shaders/EmbedShaders.cmake from display/shaders/*.glsl.\n")
string(APPEND text "#include \"display/draw/ShaderSources.h\"\n\nnamespace draw {\n\n")
foreach(entry ${SHADERS})
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 name)
  list(GET pair 1 path)
  file(READ "${path}" source)
  # A raw string, closed by a delimiter the sources never hold.
  string(APPEND text "extern const char* const ${name} = R\"glsl(${source})glsl\";\n\n")
endforeach()
string(APPEND text "}  // namespace draw\n")
file(WRITE "${OUTPUT}.new" "${text}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
