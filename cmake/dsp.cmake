# Build helpers shared by every folder.

set(DSP_LIBS "" CACHE INTERNAL "")

# dsp_add_folder(folder): static library dsp_<name> from folder/*.cpp.
function(dsp_add_folder folder)
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp"
                                   "${CMAKE_SOURCE_DIR}/${folder}/*.c")
  list(FILTER srcs EXCLUDE REGEX "/main_[^/]*\\.cpp$")
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" name "${folder}")
  get_filename_component(name "${name}" NAME)
  set(lib dsp_${name})
  add_library(${lib} STATIC ${srcs})
  target_include_directories(${lib} PUBLIC ${CMAKE_SOURCE_DIR})
  set(DSP_LIBS ${DSP_LIBS} ${lib} CACHE INTERNAL "")
endfunction()

# dsp_all: every subsystem library, linked as one group because the
# subsystems call each other in both directions.
function(dsp_link_all)
  add_library(dsp_all INTERFACE)
  target_include_directories(dsp_all INTERFACE ${CMAKE_SOURCE_DIR})
  if(DSP_LIBS)
    string(REPLACE ";" "," libs "${DSP_LIBS}")
    target_link_libraries(dsp_all INTERFACE "$<LINK_GROUP:RESCAN,${libs}>")
  endif()
endfunction()

# dsp_add_module(folder exports): the loadable module lib<folder>.so from
# folder/*.cpp, compiled with hidden visibility and linked with the version
# script `exports`, so that it exports exactly the names listed there.  The
# same objects form the object library dsp_<folder>, which the module's
# tests link to reach its insides.  Modules go to the top of the build tree.
function(dsp_add_module folder exports)
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  get_filename_component(name "${folder}" NAME)
  add_library(dsp_${name} OBJECT ${srcs})
  set_target_properties(dsp_${name} PROPERTIES POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(dsp_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(dsp_${name} PUBLIC ${CMAKE_DL_LIBS})
  add_library(${name} MODULE)
  target_link_libraries(${name} PRIVATE dsp_${name})
  target_link_options(${name} PRIVATE "LINKER:--version-script=${CMAKE_SOURCE_DIR}/${exports}"
                      "LINKER:--no-undefined")
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
    LINK_DEPENDS "${CMAKE_SOURCE_DIR}/${exports}")
endfunction()

# Programs: <folder>/main_<program>.cpp becomes the executable <program>.
# A program links the whole tree unless it names its own libraries in
# DSP_PROGRAM_LIBS_<program> (the object-file utilities stay small).
function(dsp_add_programs)
  foreach(folder IN LISTS DSP_FOLDERS)
    file(GLOB mains CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/main_*.cpp")
    foreach(main IN LISTS mains)
      get_filename_component(stem "${main}" NAME_WE)
      string(REGEX REPLACE "^main_" "" prog "${stem}")
      add_executable(${prog} ${main})
      if(DEFINED DSP_PROGRAM_LIBS_${prog})
        target_link_libraries(${prog} PRIVATE ${DSP_PROGRAM_LIBS_${prog}})
        target_include_directories(${prog} PRIVATE ${CMAKE_SOURCE_DIR})
      else()
        target_link_libraries(${prog} PRIVATE dsp_all)
      endif()
      set_target_properties(${prog} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    endforeach()
  endforeach()
endfunction()
