# The exchange through the LibreOffice bridge beside the drawing host's; run
# it under scripts/with-dbus (the benchmark starts LibreOffice and both hosts).
if(TINTWICK_HAVE_LIBREOFFICE AND TARGET bus_test_host)
  add_executable(office_bench ${CMAKE_CURRENT_LIST_DIR}/OfficeBench.cpp
                              ${PROJECT_SOURCE_DIR}/tests/libreoffice/TestOffice.cpp)
  target_include_directories(office_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/bus
                                                  ${PROJECT_SOURCE_DIR}/tests/libreoffice)
  target_link_libraries(office_bench PRIVATE tintwick_libreoffice tintwick_bus Qt6::DBus benchmark::benchmark)
  target_compile_definitions(office_bench PRIVATE
    TINTWICK_BUS_TEST_HOST="$<TARGET_FILE:bus_test_host>"
    TINTWICK_LIBREOFFICE_BRIDGE="$<TARGET_FILE:tintwick-libreoffice>")
  add_dependencies(office_bench bus_test_host tintwick-libreoffice)
endif()
