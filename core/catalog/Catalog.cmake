# Generates the catalog's C++ entries (qm::L) from the data files in messages/.
file(GLOB CATALOG_DATA_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/messages/*.messages)
list(SORT CATALOG_DATA_FILES)
set(CATALOG_GENERATED_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated)
set(CATALOG_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/generate_catalog.py)

set(CATALOG_GENERATED_SOURCES
  ${CATALOG_GENERATED_DIR}/core/catalog/L.h
  ${CATALOG_GENERATED_DIR}/core/catalog/CatalogKeys.cpp)
# Each key's stored arguments in order, for the translated string tables and their tests.
set(CATALOG_SIGNATURES ${CATALOG_GENERATED_DIR}/core/catalog/catalog-signatures.json CACHE INTERNAL "")
foreach(data IN LISTS CATALOG_DATA_FILES)
  get_filename_component(name ${data} NAME_WE)
  list(APPEND CATALOG_GENERATED_SOURCES ${CATALOG_GENERATED_DIR}/core/catalog/${name}.cpp)
endforeach()

add_custom_command(
  OUTPUT ${CATALOG_GENERATED_SOURCES} ${CATALOG_SIGNATURES}
  COMMAND ${Python3_EXECUTABLE} ${CATALOG_GENERATOR} ${CATALOG_GENERATED_DIR} ${CATALOG_DATA_FILES}
  DEPENDS ${CATALOG_GENERATOR} ${CATALOG_DATA_FILES}
  COMMENT "Generating the message catalog"
  VERBATIM)
