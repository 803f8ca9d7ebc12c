# Profile-guided build of the cycle models (the release and bench presets).
#
# The libraries in DSP_PGO_LIBS are compiled from the branch and call
# counts of a training run: pgo/viac_train.cpp, a dogwood-g device's
# Viterbi accelerator decoding blocks of several codes by DMA.  A second
# build tree beside this one (pgo-train) compiles them instrumented, links
# the training program and runs it; its counts (pgo-profile) are made
# again whenever a source of the tree changes.  Object paths are taken
# relative to each build tree, so that both trees name the counts of an
# object alike.  Functions the run never reached are compiled as without
# a profile.
option(DSP_PGO "Compile the cycle models from the counts of a training run" OFF)
set(DSP_PGO_LIBS dsp_verilog dsp_periph dsp_kernel dsp_core)
# With the counts, the accelerator model's library runs fastest at -O3
# (the training and the final build must agree on it).
set(DSP_PGO_O3_LIBS dsp_verilog)
if(DSP_PGO OR DSP_PGO_GENERATE)
  foreach(lib IN LISTS DSP_PGO_O3_LIBS)
    target_compile_options(${lib} PRIVATE -O3)
  endforeach()
endif()

if(DSP_PGO_GENERATE)
  # The training tree: the libraries instrumented, and the training run.
  foreach(lib IN LISTS DSP_PGO_LIBS)
    target_compile_options(${lib} PRIVATE -fprofile-generate=${DSP_PGO_DIR}
                           -fprofile-update=single -fprofile-prefix-path=${CMAKE_BINARY_DIR})
  endforeach()
  add_executable(viac_train ${CMAKE_SOURCE_DIR}/pgo/viac_train.cpp)
  target_link_libraries(viac_train PRIVATE dsp_all)
  target_include_directories(viac_train PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_options(viac_train PRIVATE -fprofile-generate)
elseif(DSP_PGO)
  set(train ${CMAKE_BINARY_DIR}/pgo-train)
  set(counts ${CMAKE_BINARY_DIR}/pgo-profile)
  # Every source the trained objects or the training program may include:
  # counts made from another version of a function are refused.
  set(inputs "")
  foreach(folder IN LISTS DSP_FOLDERS ITEMS decode/tables pgo tests/verilog)
    file(GLOB found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp"
                                      "${CMAKE_SOURCE_DIR}/${folder}/*.h"
                                      "${CMAKE_SOURCE_DIR}/${folder}/*.pla")
    list(APPEND inputs ${found})
  endforeach()
  add_custom_command(
    OUTPUT ${counts}/counts.stamp
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${train} -G ${CMAKE_GENERATOR}
            -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
            -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
            "-DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS}"
            "-DCMAKE_CXX_FLAGS_RELEASE=${CMAKE_CXX_FLAGS_RELEASE}"
            "-DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}"
            -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=${CMAKE_INTERPROCEDURAL_OPTIMIZATION}
            -DDSP_TESTS=OFF -DDSP_BENCH=OFF -DDSP_WITH_QT=OFF -DDSP_PGO=OFF
            -DDSP_PGO_GENERATE=ON -DDSP_PGO_DIR=${counts}
    COMMAND ${CMAKE_COMMAND} --build ${train} --target viac_train
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${counts}
    COMMAND ${train}/viac_train
    COMMAND ${CMAKE_COMMAND} -E touch ${counts}/counts.stamp
    DEPENDS ${inputs} ${CMAKE_SOURCE_DIR}/cmake/pgo.cmake
    COMMENT "Training run of the profile-guided build"
    VERBATIM)
  add_custom_target(pgo_counts DEPENDS ${counts}/counts.stamp)
  foreach(lib IN LISTS DSP_PGO_LIBS)
    target_compile_options(${lib} PRIVATE -fprofile-use=${counts} -fprofile-partial-training
                           -fprofile-prefix-path=${CMAKE_BINARY_DIR} -Wno-missing-profile)
    add_dependencies(${lib} pgo_counts)
    # A compiler cache would not see the counts among its inputs.
    set_target_properties(${lib} PROPERTIES CXX_COMPILER_LAUNCHER "")
    get_target_property(srcs ${lib} SOURCES)
    set_source_files_properties(${srcs} TARGET_DIRECTORY ${lib} PROPERTIES
                                OBJECT_DEPENDS ${counts}/counts.stamp)
  endforeach()
endif()
