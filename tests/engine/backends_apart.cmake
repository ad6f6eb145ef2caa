# The engine's two backends build on the front (platform/engine/) and never on
# each other: no file of file/ includes a header of server/, nor the other way
# round. What both need lives at the front, behind a narrow header.
# cmake -DENGINE=<platform/engine> -P backends_apart.cmake
foreach(pair "server;file" "file;server")
  list(GET pair 0 from)
  list(GET pair 1 to)
  file(GLOB parts ${ENGINE}/${from}/*.h ${ENGINE}/${from}/*.cpp)
  if(NOT parts)
    message(FATAL_ERROR "no sources in ${ENGINE}/${from}")
  endif()
  foreach(part ${parts})
    file(STRINGS ${part} reach REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]platform/engine/${to}/")
    if(reach)
      message(FATAL_ERROR "${part} includes a header of engine/${to}/: ${reach}")
    endif()
  endforeach()
endforeach()
