# Extra wiring of the data generator library: the embedded text sources and FreeType.
file(GLOB DATAGEN_TEXT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/datagen/text/group_*.txt)
set(DATAGEN_TEXTS_CPP ${CMAKE_BINARY_DIR}/generated/datagen_texts.cpp)
add_custom_command(
  OUTPUT ${DATAGEN_TEXTS_CPP}
  COMMAND ${CMAKE_COMMAND} -DTEXT_DIR=${CMAKE_SOURCE_DIR}/tools/datagen/text
          -DOUTPUT=${DATAGEN_TEXTS_CPP} -P ${CMAKE_SOURCE_DIR}/tools/datagen/embed_texts.cmake
  DEPENDS ${DATAGEN_TEXT_SOURCES} ${CMAKE_SOURCE_DIR}/tools/datagen/embed_texts.cmake
  COMMENT "Embedding the text sources")
target_sources(ombrevia_datagen PRIVATE ${DATAGEN_TEXTS_CPP})
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
target_link_libraries(ombrevia_datagen PRIVATE PkgConfig::FREETYPE)
# The tests generate the whole data set; optimise the generator in every build so that they
# stay quick under the sanitizers.
target_compile_options(ombrevia_datagen PRIVATE -O2)
# A viewer of the generated sprite files, for screenshots of the stand-in art.
add_executable(ombrevia-contact-sheet ${CMAKE_SOURCE_DIR}/tools/datagen/contact_sheet/contact_sheet.cpp)
target_link_libraries(ombrevia-contact-sheet PRIVATE ombrevia_datagen)
# Plays stand-in videos through the video player, for screenshots of them.
add_executable(ombrevia-video-view ${CMAKE_SOURCE_DIR}/tools/datagen/video_view/video_view.cpp)
target_link_libraries(ombrevia-video-view PRIVATE ombrevia_app)
