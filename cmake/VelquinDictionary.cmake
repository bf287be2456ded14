# The US English dictionary shipped in a bundle's resources/dictionary/ for the sound design tool's
# spelling check: "en_US.aff" and "en_US.dic" of Debian's hunspell-en-us, copied at build time into
# ${VELQUIN_DICTIONARY_DIR} with their licence (never committed). The maker's own words,
# "en_US_velquin.dic", are the project's (resources/dictionary/).
set(VELQUIN_DICTIONARY_DIR "${CMAKE_BINARY_DIR}/shipped-dictionary")
set(_velquin_hunspell_files "/usr/share/hunspell/en_US.aff" "/usr/share/hunspell/en_US.dic")
foreach(file ${_velquin_hunspell_files})
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${file} is missing: run scripts/install-deps.sh")
  endif()
endforeach()

set(VELQUIN_DICTIONARY_FILES "${VELQUIN_DICTIONARY_DIR}/en_US.aff" "${VELQUIN_DICTIONARY_DIR}/en_US.dic")
add_custom_command(OUTPUT ${VELQUIN_DICTIONARY_FILES}
    COMMAND ${CMAKE_COMMAND} -E make_directory "${VELQUIN_DICTIONARY_DIR}"
    COMMAND ${CMAKE_COMMAND} -E copy ${_velquin_hunspell_files} "${VELQUIN_DICTIONARY_DIR}"
    COMMAND ${CMAKE_COMMAND} -E copy "/usr/share/doc/hunspell-en-us/copyright" "${VELQUIN_DICTIONARY_DIR}/en_US.LICENSE"
    DEPENDS ${_velquin_hunspell_files}
    COMMENT "Copying the shipped dictionary")
add_custom_target(velquin_dictionary DEPENDS ${VELQUIN_DICTIONARY_FILES})
