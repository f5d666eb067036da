# The exchange through the LibreOffice bridge beside the drawing host's; run
# it under scripts/with-dbus (the benchmark starts LibreOffice and both hosts).
if(TINTWICK_HAVE_LIBREOFFICE)
  add_executable(office_bench ${CMAKE_CURRENT_LIST_DIR}/OfficeBench.cpp)
  target_link_libraries(office_bench PRIVATE tintwick_test_support_office benchmark::benchmark)
endif()
