# The API reference from the installed headers, with Doxygen (Debian's doxygen):
#   cmake --build build --target api-docs
# A warning about a public header fails the build; the pages are installed under
# share/doc/quillet/html.
find_package(Doxygen QUIET)
if(DOXYGEN_FOUND)
  get_target_property(headers quillet HEADER_SET)
  if(TARGET quillet_testing)
    get_target_property(testing_headers quillet_testing HEADER_SET)
    list(APPEND headers ${testing_headers})
  endif()
  set(public_headers "")
  foreach(header ${headers})
    get_filename_component(header ${header} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR}/quillet)
    list(APPEND public_headers ${header})
  endforeach()
  list(JOIN public_headers " " QUILLET_DOC_INPUT)
  set(doc_dir ${CMAKE_CURRENT_BINARY_DIR}/doc)
  set(doc_source ${CMAKE_CURRENT_LIST_DIR})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/Doxyfile.in ${doc_dir}/Doxyfile @ONLY)
  add_custom_command(OUTPUT ${doc_dir}/html/index.html
    COMMAND ${DOXYGEN_EXECUTABLE} ${doc_dir}/Doxyfile
    DEPENDS ${public_headers} ${CMAKE_CURRENT_LIST_DIR}/mainpage.md ${doc_dir}/Doxyfile
    WORKING_DIRECTORY ${doc_dir}
    COMMENT "Writing the API reference of the installed headers"
    VERBATIM)
  add_custom_target(api-docs ALL DEPENDS ${doc_dir}/html/index.html)
  if(QUILLET_INSTALL)
    install(DIRECTORY ${doc_dir}/html/ DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quillet/html)
  endif()
endif()
