# velquin_add_vst3_bundle(<target> NAME <name> SOURCES src... [LIBS lib...] [RESOURCES <dir>]
#                         [EXPORTS symbol...] [NO_INSTALL] [VST2_LINK])
# Builds the VST3 bundle <name>.vst3/Contents/<arch>-linux/<name>.so in the current binary folder.
# - The module links velquin_vst3 (single-component effect, factory, Linux entry points) and LIBS,
#   with hidden visibility and -Wl,--no-undefined. A version script exports only GetPluginFactory,
#   ModuleEntry, ModuleExit, InitDll, ExitDll and the EXPORTS given (e.g. a VST2 entry).
# - RESOURCES is copied to <name>.vst3/Contents/resources/: the module's resource search looks in
#   the "resources" folder beside its own folder, so the product finds its files there. The shipped
#   fonts (cmake/VelquinFonts.cmake) go to its "fonts/".
# - Unless NO_INSTALL, installing copies the bundle into VELQUIN_VST3_INSTALL_DIR (~/.vst3); with VST2_LINK
#   (a module that exports VSTPluginMain) it also links VELQUIN_VST2_INSTALL_DIR/<name>.so (~/.vst) to the
#   installed bundle's .so, where VST2 hosts look.
set(VELQUIN_VST3_INSTALL_DIR "$ENV{HOME}/.vst3" CACHE PATH "Where installing puts VST3 bundles")
set(VELQUIN_VST2_INSTALL_DIR "$ENV{HOME}/.vst" CACHE PATH "Where installing links VST2 modules")

function(velquin_add_vst3_bundle target)
  cmake_parse_arguments(A "NO_INSTALL;VST2_LINK" "NAME;RESOURCES" "SOURCES;LIBS;EXPORTS" ${ARGN})
  if(NOT A_NAME OR NOT A_SOURCES)
    message(FATAL_ERROR "velquin_add_vst3_bundle(${target}): NAME and SOURCES are required")
  endif()
  set(bundle "${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}.vst3")
  set(arch "${CMAKE_SYSTEM_PROCESSOR}-linux")

  add_library(${target} MODULE ${A_SOURCES})
  target_link_libraries(${target} PRIVATE velquin_vst3 ${A_LIBS})
  target_compile_options(${target} PRIVATE ${VELQUIN_WARNINGS})
  set_target_properties(${target} PROPERTIES
      PREFIX "" SUFFIX ".so" OUTPUT_NAME "${A_NAME}"
      LIBRARY_OUTPUT_DIRECTORY "${bundle}/Contents/${arch}"
      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

  # Only the entry points leave the module; -u pulls them out of the static libraries and makes a
  # missing one a link error.
  set(exports GetPluginFactory ModuleEntry ModuleExit InitDll ExitDll ${A_EXPORTS})
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}.version")
  list(JOIN exports "; " globals)
  file(GENERATE OUTPUT "${script}" CONTENT "{\n  global: ${globals};\n  local: *;\n};\n")
  foreach(symbol ${exports})
    target_link_options(${target} PRIVATE "LINKER:-u,${symbol}")
  endforeach()
  target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
  if(VELQUIN_MODULE_NO_UNDEFINED)
    target_link_options(${target} PRIVATE "LINKER:--no-undefined")
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${script}")

  if(A_RESOURCES)
    get_filename_component(resources "${A_RESOURCES}" ABSOLUTE)
    if(NOT IS_DIRECTORY "${resources}")
      message(FATAL_ERROR "velquin_add_vst3_bundle(${target}): no resources folder ${resources}")
    endif()
    file(GLOB_RECURSE resource_files CONFIGURE_DEPENDS "${resources}/*")
    set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.stamp")
    add_custom_command(OUTPUT "${stamp}"
        COMMAND ${CMAKE_COMMAND} -E rm -rf "${bundle}/Contents/resources"
        COMMAND ${CMAKE_COMMAND} -E copy_directory "${resources}" "${bundle}/Contents/resources"
        COMMAND ${CMAKE_COMMAND} -E copy_directory "${VELQUIN_FONTS_DIR}" "${bundle}/Contents/resources/fonts"
        COMMAND ${CMAKE_COMMAND} -E copy_directory "${VELQUIN_DICTIONARY_DIR}" "${bundle}/Contents/resources/dictionary"
        COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
        DEPENDS ${resource_files} ${VELQUIN_FONT_FILES} ${VELQUIN_DICTIONARY_FILES}
        COMMENT "Copying the resources of ${A_NAME}.vst3")
    add_custom_target(${target}_resources DEPENDS "${stamp}")
    add_dependencies(${target}_resources velquin_fonts velquin_dictionary)
    add_dependencies(${target} ${target}_resources)
  endif()

  set_target_properties(${target} PROPERTIES VELQUIN_VST3_BUNDLE "${bundle}")
  if(NOT A_NO_INSTALL)
    install(DIRECTORY "${bundle}" DESTINATION "${VELQUIN_VST3_INSTALL_DIR}" USE_SOURCE_PERMISSIONS)
    if(A_VST2_LINK)
      set(installed "${VELQUIN_VST3_INSTALL_DIR}/${A_NAME}.vst3/Contents/${arch}/${A_NAME}.so")
      set(link "${VELQUIN_VST2_INSTALL_DIR}/${A_NAME}.so")
      install(CODE "file(MAKE_DIRECTORY \"${VELQUIN_VST2_INSTALL_DIR}\")
        file(CREATE_LINK \"${installed}\" \"${link}\" SYMBOLIC)
        message(STATUS \"Linking: ${link} -> ${installed}\")")
    endif()
  endif()
endfunction()
