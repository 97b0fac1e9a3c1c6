# The libraries of the page, built by web/deps.sh into MOTMOT_WEB_DEPS, as the
# targets the desktop's find modules make (SQLite::SQLite3, PkgConfig::SDL2, ...),
# so that the layers link the same names in both builds. No threads: the page's
# work runs on its one thread.
set(MOTMOT_WEB_DEPS "" CACHE PATH "Install folder of the page's libraries (web/deps.sh)")
if(NOT EXISTS "${MOTMOT_WEB_DEPS}/.complete")
  message(FATAL_ERROR "MOTMOT_WEB_DEPS must name the folder web/deps.sh built; \"${MOTMOT_WEB_DEPS}\" is not one")
endif()
# Exceptions are caught (the JSON readers and the store throw and catch them).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

function(motmot_page_library name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(files "")
  foreach(lib ${ARGN})
    list(APPEND files ${MOTMOT_WEB_DEPS}/lib/lib${lib}.a)
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${files}"
    INTERFACE_INCLUDE_DIRECTORIES "${MOTMOT_WEB_DEPS}/include;${MOTMOT_WEB_DEPS}/include/SDL2")
endfunction()

motmot_page_library(SQLite::SQLite3 sqlite3)
motmot_page_library(nlohmann_json::nlohmann_json)
motmot_page_library(Threads::Threads)
motmot_page_library(PkgConfig::SDL2 SDL2_ttf harfbuzz freetype SDL2 vorbisfile vorbis ogg)
motmot_page_library(PNG::PNG png16)
motmot_page_library(JPEG::JPEG jpeg)
motmot_page_library(ZLIB::ZLIB z)
