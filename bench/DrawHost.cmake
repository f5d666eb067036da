# Set Fill over the session bus against the drawing host program with its
# window mapped, beside the windowless bus test host; run it under
# scripts/with-x11 and scripts/with-dbus. Bus.cmake, read before this file,
# defines bus_test_host.
if(TARGET tintwick_bus AND TARGET tintwick-drawhost AND TARGET bus_test_host)
  add_executable(drawhost_bench ${CMAKE_CURRENT_LIST_DIR}/DrawHostBench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EventLoopBenchmarkMain.cpp)
  target_include_directories(drawhost_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/bus)
  target_link_libraries(drawhost_bench PRIVATE tintwick_bus Qt6::DBus benchmark::benchmark)
  target_compile_definitions(drawhost_bench PRIVATE
    TINTWICK_DRAWHOST="$<TARGET_FILE:tintwick-drawhost>"
    TINTWICK_BUS_TEST_HOST="$<TARGET_FILE:bus_test_host>")
  add_dependencies(drawhost_bench tintwick-drawhost bus_test_host)
endif()
