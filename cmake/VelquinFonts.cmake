# The fonts shipped in a bundle's resources/fonts/, made at build time into ${VELQUIN_FONTS_DIR}:
# - "Velquin.ttf", the product's glyph font, built by tools/fonts/build_velquin_font.py on Debian's
#   python3-fontforge from the SVG outlines in tools/fonts/velquin/;
# - "fontawesome-webfont.ttf" (fonts-font-awesome) and "RobotoCondensed-Regular.ttf" (fonts-roboto-unhinted),
#   copied from their Debian packages with their licences.
# The target velquin_fonts makes them; a bundle and the UI tests depend on it.
# Not "<build>/fonts": the resource search of programs run in the build tree would find them there.
set(VELQUIN_FONTS_DIR "${CMAKE_BINARY_DIR}/shipped-fonts")
find_program(VELQUIN_FONTFORGE_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

set(_velquin_glyph_dir "${PROJECT_SOURCE_DIR}/tools/fonts/velquin")
file(GLOB _velquin_glyphs CONFIGURE_DEPENDS "${_velquin_glyph_dir}/*.svg")
set(_velquin_font_script "${PROJECT_SOURCE_DIR}/tools/fonts/build_velquin_font.py")
set(_velquin_packaged
    "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf"
    "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Regular.ttf")
foreach(file ${_velquin_packaged})
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${file} is missing: run scripts/install-deps.sh")
  endif()
endforeach()

set(VELQUIN_FONT_FILES
    "${VELQUIN_FONTS_DIR}/Velquin.ttf"
    "${VELQUIN_FONTS_DIR}/fontawesome-webfont.ttf"
    "${VELQUIN_FONTS_DIR}/RobotoCondensed-Regular.ttf")
add_custom_command(OUTPUT ${VELQUIN_FONT_FILES}
    COMMAND ${CMAKE_COMMAND} -E make_directory "${VELQUIN_FONTS_DIR}"
    COMMAND ${VELQUIN_FONTFORGE_PYTHON} "${_velquin_font_script}" "${_velquin_glyph_dir}"
            "${VELQUIN_FONTS_DIR}/Velquin.ttf"
    COMMAND ${CMAKE_COMMAND} -E copy ${_velquin_packaged} "${VELQUIN_FONTS_DIR}"
    COMMAND ${CMAKE_COMMAND} -E copy "/usr/share/doc/fonts-font-awesome/copyright"
            "${VELQUIN_FONTS_DIR}/fontawesome-webfont.LICENSE"
    COMMAND ${CMAKE_COMMAND} -E copy "/usr/share/doc/fonts-roboto-unhinted/copyright"
            "${VELQUIN_FONTS_DIR}/RobotoCondensed.LICENSE"
    DEPENDS ${_velquin_glyphs} "${_velquin_font_script}" ${_velquin_packaged}
    COMMENT "Making the shipped fonts")
add_custom_target(velquin_fonts DEPENDS ${VELQUIN_FONT_FILES})
