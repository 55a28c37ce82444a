# The room decoder's fuzz driver, outside `make test`: `cmake --build build --target
# fuzz_rooms_mutate && build/fuzz_rooms_mutate 2000000`. Built with the sanitizers. For
# libFuzzer, configure this folder on its own with clang (see its CMakeLists.txt).
add_executable(fuzz_rooms_mutate
  ${CMAKE_CURRENT_LIST_DIR}/RoomDecoderFuzz.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MutationDriver.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/rooms/SampleMessages.cpp
  ${zarvel_rooms_protocol_sources})
target_include_directories(fuzz_rooms_mutate PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
target_compile_options(fuzz_rooms_mutate PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all -g)
target_link_options(fuzz_rooms_mutate PRIVATE -fsanitize=address,undefined)
set_target_properties(fuzz_rooms_mutate PROPERTIES EXCLUDE_FROM_ALL ON)
