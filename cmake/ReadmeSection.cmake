# motmot_readme_block(OUT HEADING): the first fenced block under the README's
# "## HEADING" (its text without the fences), so that what the README shows is
# what the program and its manual page print. Fails the configuration when the
# README has no such block.
function(motmot_readme_block out heading)
  set(readme ${CMAKE_SOURCE_DIR}/README.md)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${readme})
  file(READ ${readme} text)
  string(FIND "${text}" "\n## ${heading}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "README.md has no section \"## ${heading}\"; the usage text is taken from it")
  endif()
  string(SUBSTRING "${text}" ${at} -1 text)
  string(FIND "${text}" "\n```\n" open)
  if(open EQUAL -1)
    message(FATAL_ERROR "README.md's section \"## ${heading}\" has no fenced block; the usage text is taken from it")
  endif()
  math(EXPR open "${open} + 5")
  string(SUBSTRING "${text}" ${open} -1 text)
  string(FIND "${text}" "```" close)
  string(SUBSTRING "${text}" 0 ${close} text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
