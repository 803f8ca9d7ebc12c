# The six decoders of decode/pla.h are C++ generated during the build from
# the tables in decode/tables by pla_gen (decode/gen/main_pla_gen.cpp).
file(GLOB pla_tables CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/decode/tables/*.pla")
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/decode")
set(pla_sources "")
foreach(table IN LISTS pla_tables)
  get_filename_component(name "${table}" NAME_WE)
  set(out "${CMAKE_BINARY_DIR}/decode/pla_decode_${name}.cpp")
  add_custom_command(OUTPUT "${out}"
                     COMMAND pla_gen "${table}" "${out}"
                     DEPENDS pla_gen "${table}"
                     COMMENT "Generating decoder ${name}" VERBATIM)
  list(APPEND pla_sources "${out}")
endforeach()
if(TARGET dsp_decode)
  target_sources(dsp_decode PRIVATE ${pla_sources})
else()
  add_library(dsp_decode STATIC ${pla_sources})
  target_include_directories(dsp_decode PUBLIC ${CMAKE_SOURCE_DIR})
  set(DSP_LIBS ${DSP_LIBS} dsp_decode CACHE INTERNAL "")
endif()
